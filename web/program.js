// One run of the program, in an instance of its WebAssembly module of its
// own. Standard input is the lines fed to it; the program waits (suspended by
// Asyncify inside its read) whenever it has read them all. The program is
// deterministic, so a run fed the same lines is in the same state: that is
// how the page steps back.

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
    this.queue = []; // Uint8Arrays not yet read
    this.inputended = false;
    this.reader = null; // { size, resolve } while the program waits for input
    this.idlers = [];
    this.stdout = []; // every byte written to standard output, in chunks
    // What a terminal would show: the program's output and the echoed input.
    this.transcript = []; // { kind: 'out' | 'err' | 'echo', text }
    this.view = null; // the lists, as the program last showed them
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
      polyaddHasInput: () => run.queue.length > 0 || run.inputended,
      polyaddWrite: (stream, bytes) => run.write(stream, bytes),
      polyaddShow: (json) => {
        run.view = JSON.parse(json);
      },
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

  // Hands a line to the program as a terminal does: with its newline.
  feed(line) {
    this.transcript.push({ kind: 'echo', text: line + '\n' });
    this.queue.push(encoder.encode(line + '\n'));
    this.wake();
    return this.idle();
  }

  // What Ctrl-D does at a terminal.
  end() {
    this.inputended = true;
    this.wake();
    return this.idle();
  }

  read(size) {
    if (this.queue.length > 0) return Promise.resolve(this.take(size));
    if (this.inputended) return Promise.resolve(new Uint8Array(0));
    return new Promise((resolve) => {
      this.reader = { size, resolve };
      this.settle();
    });
  }

  take(size) {
    const first = this.queue[0];
    if (first.length <= size) {
      this.queue.shift();
      return first;
    }
    this.queue[0] = first.subarray(size);
    return first.subarray(0, size);
  }

  wake() {
    if (!this.reader) return;
    const { size, resolve } = this.reader;
    if (this.queue.length > 0) {
      this.reader = null;
      resolve(this.take(size));
    } else if (this.inputended) {
      this.reader = null;
      resolve(new Uint8Array(0));
    }
  }

  write(stream, bytes) {
    if (stream === 1) this.stdout.push(bytes);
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

  output() {
    return new Blob(this.stdout, { type: 'text/plain' });
  }
}
