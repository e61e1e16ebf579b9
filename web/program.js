// One run of the program, in an instance of its WebAssembly module of its
// own. Standard input is the lines fed to it; the program waits (suspended by
// Asyncify inside its read) whenever it has read them all. The program is
// deterministic, so a run fed the same lines is in the same state: that is
// how the page steps back.

import { nextturn } from './session.js';
import { Transcript } from './transcript.js';

const encoder = new TextEncoder();

// How long (ms) the program may read one line before the page gets a turn:
// a line of a megabyte takes seconds to read.
const lineslice = 25;

// The first piece of a long line the program is given; the next pieces
// are sized by how long it took over the one before (see takenow).
const linepiece = 4096;

// Bytes of output gathered before they are put in a Blob of their own.
const outputpiece = 8 << 20;

// Bytes of output a run keeps for "Save output": a session of 10,000 steps
// writes a few megabytes, but one line can make the program write
// gigabytes, more than a browser holds in Blobs beside the page's other
// files (Chromium then cancels every download). Past this, the run keeps
// none, and the output is written again when it is asked for, by a run
// made for it (Session.output).
const keptoutput = 64 << 20;

// Whether the run ended because the page failed (a string or buffer too
// large for the browser, the page's stack or memory, an error in the page's
// own functions) rather than because the program ended: by returning or by
// exit (ExitStatus), or by a fault of its own (a WebAssembly trap, as a
// native program would crash). The page's failure is not the program's end.
export function pagefailed(error) {
  if (error === undefined || error === null) return false;
  if (error?.name === 'ExitStatus') return false;
  if (error instanceof WebAssembly.RuntimeError) return /\bOOM\b|out of memory/i.test(String(error.message));
  return true;
}

// Compiled once; every run instantiates the same compiled module afresh.
export async function compileProgram(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
  return WebAssembly.compile(await response.arrayBuffer());
}

export class Run {
  // A run for `wholeoutput` keeps every byte of its output, and no
  // transcript: it writes a session's output again.
  constructor(compiled, { wholeoutput = false } = {}) {
    this.compiled = compiled;
    this.outputlimit = wholeoutput ? Infinity : keptoutput;
    this.transcribe = !wholeoutput;
    this.queue = []; // lines not yet read ({ line, bytes once begun }), and { end }
    this.inputended = false;
    this.reader = null; // { size, resolve } while the program waits for input
    // Called each time a long line, or a piece of output handed on, gives
    // the page a turn (see read and handon).
    this.onturn = null;
    // For a run that hands its output on as it is written rather than keep
    // it: called with each piece (a Blob of about `outputpiece` bytes), and
    // the program waits until it is done (async).
    this.onoutput = null;
    this.abandoned = false;
    this.linesread = 0; // lines handed to the program whole
    this.idlers = [];
    // Every byte written to standard output: in Blobs of about `outputpiece`
    // bytes, and the chunks written since.
    this.outputs = [];
    this.stdout = [];
    this.stdoutbytes = 0;
    this.outputbytes = 0;
    this.outputdropped = false; // past `outputlimit`: none kept
    // What a terminal would show: the program's output and the echoed input,
    // its last part (transcript.js).
    this.record = new Transcript();
    this.module = null;
    this.quiet = false; // while fed quietly: what the program writes is dropped
    this.finished = false;
    this.status = null;
    this.failure = null; // the page's error that ended the run, if any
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
      polyaddHandOn: () => run.handon(),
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

  get transcript() {
    return this.record.segments;
  }

  // The first segment of the transcript that was not emptied.
  get firstkept() {
    return this.record.first;
  }

  // Characters of the transcript left out of its front, and times it was cut.
  get leftout() {
    return this.record.leftout;
  }

  get cuts() {
    return this.record.cuts;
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
  // program; null when the program has to wait, or has read a line long
  // enough for the page to have a turn first (see read).
  takenow(size) {
    if (this.inputended) return new Uint8Array(0);
    if (this.queue.length === 0) return null;
    const first = this.queue[0];
    const now = performance.now();
    if (first.givenat !== undefined) {
      // The program has done with the last piece of a long line: the next
      // is sized to take it about half a slice, whatever each byte costs
      // (a term inserted into a long list costs a walk of it).
      const perbyte = Math.max(now - first.givenat, 0.01) / first.given;
      first.piece = Math.max(64, Math.floor(lineslice / 2 / perbyte));
      first.givenat = undefined;
    }
    if (first.until !== undefined && now > first.until) return null;
    return this.take(size);
  }

  // A read that waits: for a line, or for the page's turn in a long one.
  read(size) {
    const bytes = this.takenow(size);
    if (bytes !== null) return Promise.resolve(bytes);
    if (this.queue.length > 0) {
      return nextturn().then(() => {
        // A run given up waits here for good, and is dropped.
        if (this.abandoned) return new Promise(() => {});
        this.onturn?.();
        if (this.abandoned) return new Promise(() => {});
        this.queue[0].until = performance.now() + lineslice;
        return this.take(size);
      });
    }
    return new Promise((resolve) => {
      this.reader = { size, resolve };
      this.settle();
    });
  }

  // How far the program is in reading a long line, as { read, size } in
  // bytes, or null when it is not in one.
  lineprogress() {
    const first = this.queue[0];
    if (!first || first.size === undefined || first.bytes === null) return null;
    return { read: first.size - first.bytes.length, size: first.size };
  }

  // Gives the run up in the middle of a line: the program reads nothing
  // more, and the run is of no further use.
  abandon() {
    this.abandoned = true;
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
      this.record.add('echo', first.line);
      first.bytes = encoder.encode(first.line);
      first.size = first.bytes.length;
      first.until = performance.now() + lineslice;
      first.piece = linepiece;
    }
    const give = Math.min(size, first.piece ?? size);
    if (first.bytes.length <= give) {
      this.queue.shift();
      this.linesread++;
      return first.bytes;
    }
    const piece = first.bytes.subarray(0, give);
    first.bytes = first.bytes.subarray(give);
    if (first.piece !== undefined) {
      first.given = give;
      first.givenat = performance.now();
    }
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
  // True when a piece of output is complete and the program is to wait
  // while it is handed on (onoutput, handon).
  write(stream, bytes) {
    let handon = false;
    if (this.quiet) return handon;
    if (stream === 1 && !this.outputdropped) {
      this.outputbytes += bytes.length;
      if (this.outputbytes > this.outputlimit) {
        this.outputdropped = true;
        this.outputs = [];
        this.stdout = [];
      } else {
        this.stdout.push(bytes.slice());
        this.stdoutbytes += bytes.length;
        if (this.stdoutbytes >= outputpiece) {
          this.outputs.push(new Blob(this.stdout));
          this.stdout = [];
          this.stdoutbytes = 0;
          handon = this.onoutput !== null;
        }
      }
    }
    if (this.transcribe) this.record.add(stream === 1 ? 'out' : 'err', this.decoders[stream].decode(bytes, { stream: true }));
    return handon;
  }

  // The program waits here while its output so far is handed on, then the
  // page has a turn: a step that writes gigabytes is never held whole.
  async handon() {
    try {
      await this.onoutput(this.takeoutput());
    } catch (error) {
      // The output could not be handed on (a file with no room left): the
      // run ends here, as the page's failure, and never goes on.
      this.finish(1, error);
      return new Promise(() => {});
    }
    await nextturn();
    // A run given up waits here for good, and is dropped.
    if (this.abandoned) return new Promise(() => {});
    this.onturn?.();
    if (this.abandoned) return new Promise(() => {});
  }

  finish(status, error) {
    this.finished = true;
    if (pagefailed(error)) {
      this.failure = error;
    } else {
      this.status = status;
      if (error) this.record.add('err', `\n[the program stopped: ${error}]\n`, true);
    }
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

  // Every byte written to standard output, or null when there were too
  // many to keep.
  output() {
    if (this.outputdropped) return null;
    return new Blob([...this.outputs, ...this.stdout], { type: 'text/plain' });
  }

  // What was written to standard output since the last call, which the run
  // then forgets: a run that hands its output on as it goes holds no more
  // than one batch of it.
  takeoutput() {
    const piece = this.output();
    this.outputs = [];
    this.stdout = [];
    this.stdoutbytes = 0;
    return piece;
  }
}
