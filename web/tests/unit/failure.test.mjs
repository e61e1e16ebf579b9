// A failure of the page is not the program's end: a run the page failed in
// keeps every answer of the session, and one stopped keeps them too. The
// runs are stand-ins: "6" ends the program, "boom" makes the page fail.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Session } from '../../session.js';
import { pagefailed } from '../../program.js';
import { largedownload, largeoutput } from '../../download.js';
import { FakeRun as Run } from './fakes.mjs';

// A run in which "boom" makes the page fail.
class FakeRun extends Run {
  constructor() {
    super();
    this.failure = null;
  }
  async feed(line) {
    if (line !== 'boom') return super.feed(line);
    this.finished = true;
    this.failure = new RangeError('Invalid string length');
  }
}

function makesession() {
  const seen = { problems: [], failures: [], progress: 0 };
  let clock = 0;
  const session = new Session(() => new FakeRun(), {
    now: () => clock++,
    slice: 20,
    turn: () => new Promise(setImmediate),
    onproblem: (text) => seen.problems.push(text),
    onfailure: (error) => seen.failures.push(error),
    onprogress: (done) => {
      if (done !== null) seen.progress++;
    },
  });
  return { session, seen };
}

test('the run ended by the page, not by the program', () => {
  const cases = [
    [undefined, false, 'returned from main'],
    [Object.assign(new Error('exit(1)'), { name: 'ExitStatus', status: 1 }), false, 'exit'],
    [new WebAssembly.RuntimeError('unreachable'), false, 'a fault of the program'],
    [new WebAssembly.RuntimeError('Aborted(OOM)'), true, 'the page out of memory'],
    [new RangeError('Invalid string length'), true, 'a string too long'],
    [new RangeError('Array buffer allocation failed'), true, 'a buffer too large'],
    [new TypeError('x is not a function'), true, 'an error in the page'],
    [Object.assign(new Error('too much recursion'), { name: 'InternalError' }), true, 'Firefox out of stack'],
  ];
  for (const [error, failed, what] of cases) assert.equal(pagefailed(error), failed, what);
});

test('a session opened where the page fails keeps every answer, and nothing says the program ended', async () => {
  const { session, seen } = makesession();
  const entries = ['1 5 3', '2', 'boom', '2', '3 1 1'];
  await session.move({ type: 'open', entries });
  assert.deepEqual(session.entries, entries);
  assert.equal(seen.failures.length, 1);
  assert.match(String(seen.failures[0]), /RangeError: Invalid string length/);
  assert.deepEqual(seen.problems, [], 'no "the program ended"');
  assert.ok(session.shown <= 2, 'shown at a step before the one that failed');
  assert.equal(session.run.failure, null, 'by a sound run');
  assert.deepEqual(session.run.lines, entries.slice(0, session.shown));
  assert.ok(!session.run.finished);
  assert.equal(session.unfinished, true, 'not all its steps have been run');

  // The program's own end still cuts what it never read.
  const ended = makesession();
  await ended.session.move({ type: 'open', entries: ['1 5 3', '6', '2', '3'] });
  assert.deepEqual(ended.session.entries, ['1 5 3', '6']);
  assert.equal(ended.seen.failures.length, 0);
  assert.match(ended.seen.problems[0], /^The program ended at step 2; the 2 lines after it were not sent/);
  assert.equal(ended.session.unfinished, false);
});

test('a line typed where the page fails is kept, unsent, and the step shown stays', async () => {
  const { session, seen } = makesession();
  await session.move({ type: 'open', entries: ['1 5 3'] });
  await session.move({ type: 'lines', lines: ['boom'] });
  assert.deepEqual(session.entries, ['1 5 3', 'boom']);
  assert.equal(session.shown, 1);
  assert.equal(seen.failures.length, 1);
  assert.equal(session.unfinished, true);
});

test('an opening stopped keeps every answer at the furthest step reached, and is finished once run to its end', async () => {
  const { session, seen } = makesession();
  const entries = Array.from({ length: 5000 }, (_, index) => `1 1 ${index}`);
  const opening = session.move({ type: 'open', entries });
  while (seen.progress === 0) await new Promise(setImmediate);
  assert.equal(session.stop(), true);
  await opening;
  assert.equal(session.entries.length, 5000);
  assert.ok(session.shown > 0 && session.shown < 5000, `stopped at step ${session.shown}`);
  assert.equal(session.unfinished, true);
  assert.equal(session.stop(), false, 'nothing left to stop');
  while (session.keeping) await new Promise(setImmediate);
  assert.ok([...session.kept.keys()].every((step) => step <= session.shown), 'no run kept past the step reached');
  await session.move({ type: 'go', step: 5000 });
  assert.equal(session.shown, 5000);
  assert.equal(session.unfinished, false);
});

test('output too large for a run to keep is written again, up to the step shown, by a run that keeps it all', async () => {
  const made = [];
  // Its output is the lines it is fed; a run that forgets it keeps none.
  class Forgetful extends FakeRun {
    constructor(options) {
      super();
      this.options = options;
      this.taken = 0;
      made.push(this);
    }
    output() {
      return this.options?.wholeoutput ? new Blob(this.lines.slice(this.taken).map((line) => `${line}\n`)) : null;
    }
    takeoutput() {
      const piece = this.output();
      this.taken = this.lines.length;
      return piece;
    }
  }
  const progress = [];
  let detail;
  const session = new Session((options) => new Forgetful(options), {
    turn: () => new Promise(setImmediate),
    onprogress: (done, total, said) => {
      progress.push(done === null ? null : [done, total]);
      if (done !== null) detail = said;
    },
  });
  await session.move({ type: 'open', entries: ['1 5 3', '2', '3 1 1', '2'], step: 3 });
  const runs = made.length;
  progress.length = 0;
  assert.equal(session.keptoutput(), null);
  assert.equal(await (await session.output()).text(), '1 5 3\n2\n3 1 1\n');
  assert.equal(made.length, runs + 1);
  assert.deepEqual(made.at(-1).options, { wholeoutput: true });
  assert.deepEqual(progress, [[3, 3], null], 'it says how far it is, and when it is over');

  // Handed on a batch at a time, never held whole.
  const long = Array.from({ length: 200 }, (_, i) => (i % 2 ? `${i} 1` : '1'));
  await session.move({ type: 'open', entries: long });
  session.batch = 4;
  const pieces = [];
  assert.equal(await session.writeagain(async (piece) => pieces.push(await piece.text())), true);
  assert.equal(pieces.join(''), long.map((line) => `${line}\n`).join(''));
  assert.ok(pieces.every((piece) => piece.split('\n').length - 1 <= 4), 'no piece holds more than a batch');
  assert.deepEqual(detail, { written: pieces.join('').length }, 'it says how much it has written');

  // Stopped while it writes the output again: nothing, and the session as it was.
  const saving = session.output();
  await new Promise(setImmediate);
  assert.ok(session.stop(), 'there was work to stop');
  assert.equal(await saving, null);
  assert.ok(made.at(-1).lines.length < 200, 'the run writing it again stopped');
  assert.equal(session.shown, 200);
});

test('a download of output a browser may refuse says how to get the bytes another way', () => {
  assert.equal(largeoutput(270e6), null);
  assert.equal(largeoutput(largedownload), null);
  assert.match(largeoutput(1.8e9), /^Save output is 1\.8 GB: .*Save answers and run polyadd < polyadd-answers\.txt > polyadd-output\.txt/);
  assert.match(largeoutput(600e6), /^Save output is 600 MB: if the browser refuses/);
});
