// One run of the program, in an instance of its WebAssembly module of its
// own. Standard input is the lines fed to it; the program waits (suspended by
// Asyncify inside its read) whenever it has read them all. The program is
// deterministic, so a run fed the same lines is in the same state: that is
// how the page steps back.

import { nextturn } from './session.js';

const encoder = new TextEncoder();

// Compiled once; every run instantiates the same compiled module afresh.
export async function compileProgram(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
  return WebAssembly.compile(await response.arrayBuffer());
}

export class Run {
  constructor(compiled) {
    this.compiled = compiled;
    this.queue = []; // lines not yet read ({ line, bytes once begun }), and { end }
    this.inputended = false;
    this.reader = null; // { size, resolve } while the program waits for input
    this.idlers = [];
    this.stdout = []; // every byte written to standard output, in chunks
    // What a terminal would show: the program's output and the echoed input.
    this.transcript = []; // { kind: 'out' | 'err' | 'echo', text }
    this.module = null;
    this.quiet = false; // while fed quietly: what the program writes is dropped
    this.finished = false;
    this.status = null;
    this.decoders = { 1: new TextDecoder(), 2: new TextDecoder() };
  }

  async start() {
    const run = this;
    const module = await globalThis.createPolyadd({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(run.compiled, imports).then((instance) => receive(instance));
        return {};
      },
      print() {},
      printErr() {},
      polyaddRead: (size) => run.read(size),
      polyaddHasInput: () => run.hasinput(),
      polyaddTake: (size) => run.takenow(size),
      polyaddWrite: (stream, bytes) => run.write(stream, bytes),
    });
    this.module = module; // for the steps of an action (steps.js)
    module
      .ccall('main', 'number', ['number', 'number'], [0, 0], { async: true })
      .then(
        (status) => run.finish(status),
        (error) => run.finish(1, error),
      );
    return this.idle();
  }

  // Resolves once the program waits for input with none left, or has ended.
  idle() {
    if (this.finished || (this.reader && this.queue.length === 0)) return Promise.resolve();
    return new Promise((resolve) => this.idlers.push(resolve));
  }

  // Hands lines to the program as a terminal does, each with its newline,
  // and each echoed as the program comes to read it; endofinput (null)
  // among them does what Ctrl-D does. Lines queued after the program has
  // ended are never read, as at a terminal.
  feedmany(lines) {
    for (const line of lines) {
      this.queue.push(line === null ? { end: true } : { line: line + '\n', bytes: null });
    }
    this.wake();
    return this.idle();
  }

  feed(line) {
    return this.feedmany([line]);
  }

  // Hands the lines to the program all at once, as a file piped in would be,
  // and keeps nothing of what they make it write: the quick way to bring a
  // run of its own to a step when what it shows on the way is not wanted
  // (the panel How it works). The program's lists end as they would line by
  // line; its transcript and output are not a session's. End input (null)
  // among the lines ends them.
  // Between pieces of `piece` lines the page gets a turn.
  async feedquietly(lines, { piece = 8192 } = {}) {
    const end = lines.indexOf(null);
    const fed = end < 0 ? lines : lines.slice(0, end);
    this.quiet = true;
    try {
      for (let at = 0; at < fed.length && !this.finished; at += piece) {
        const text = fed.slice(at, at + piece).map((line) => line + '\n').join('');
        this.queue.push({ line: text, bytes: encoder.encode(text) });
        this.wake();
        await this.idle();
        if (at + piece < fed.length) await nextturn();
      }
      if (end >= 0) await this.end();
    } finally {
      this.quiet = false;
    }
  }

  end() {
    return this.feedmany([null]);
  }

  // A read that finds input queued takes it at once, without suspending the
  // program; null when the program has to wait.
  takenow(size) {
    if (this.inputended) return new Uint8Array(0);
    return this.queue.length > 0 ? this.take(size) : null;
  }

  // A read that waits.
  read(size) {
    const bytes = this.takenow(size);
    if (bytes !== null) return Promise.resolve(bytes);
    return new Promise((resolve) => {
      this.reader = { size, resolve };
      this.settle();
    });
  }

  // Whether a read now would not wait. Only the rest of a line the program
  // has begun, or the end of input, counts: a line still queued counts as
  // not typed yet, so that the program shows all it has to say before it
  // reads the next line, as when each line is typed after the answer to the
  // one before.
  hasinput() {
    return this.inputended || (this.queue.length > 0 && this.queue[0].bytes !== null);
  }

  // How many of the lines (and End input) fed were never begun: once the
  // program has ended, those it will never read.
  unread() {
    return this.queue.filter((item) => item.end || item.bytes === null).length;
  }

  take(size) {
    const first = this.queue[0];
    if (first.end) {
      this.queue.shift();
      this.inputended = true;
      return new Uint8Array(0);
    }
    if (first.bytes === null) {
      this.transcript.push({ kind: 'echo', text: first.line });
      first.bytes = encoder.encode(first.line);
    }
    if (first.bytes.length <= size) {
      this.queue.shift();
      return first.bytes;
    }
    const piece = first.bytes.subarray(0, size);
    first.bytes = first.bytes.subarray(size);
    return piece;
  }

  wake() {
    if (!this.reader) return;
    const { size, resolve } = this.reader;
    const bytes = this.takenow(size);
    if (bytes === null) return;
    this.reader = null;
    resolve(bytes);
  }

  // `bytes` is a view of the program's memory: what is kept is copied.
  write(stream, bytes) {
    if (this.quiet) return;
    if (stream === 1) this.stdout.push(bytes.slice());
    const text = this.decoders[stream].decode(bytes, { stream: true });
    const kind = stream === 1 ? 'out' : 'err';
    const last = this.transcript[this.transcript.length - 1];
    if (last && last.kind === kind) last.text += text;
    else this.transcript.push({ kind, text });
  }

  finish(status, error) {
    this.finished = true;
    this.status = status;
    if (error) this.transcript.push({ kind: 'err', text: `\n[the program stopped: ${error}]\n` });
    this.settle();
  }

  settle() {
    const idlers = this.idlers;
    this.idlers = [];
    for (const resolve of idlers) resolve();
  }

  // What to draw of the lists as they are now: the program builds it, small
  // however long the lists (src/listview.hpp). Null once the program has
  // ended, as its lists are gone.
  view() {
    if (this.finished || !this.module) return null;
    return JSON.parse(this.module.UTF8ToString(this.module._polyaddview()));
  }

  output() {
    return new Blob(this.stdout, { type: 'text/plain' });
  }
}
