// The session without a page or a program: runs here are stand-ins that
// remember what they were fed, so that every step shown can be checked to be
// the entries up to it, whatever way the session got there.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { FakeRun } from './fakes.mjs';
import {
  Session,
  answerstext,
  endofinput,
  parseanswers,
} from '../../session.js';


// A session on a clock that a line fed moves by 1 ms, so that long work is
// cut into slices; the turns it gives the page are counted, and the longest
// time between two of them (while a move is under way) kept.
function makesession(options = {}) {
  const seen = { turns: 0, progress: [], problems: [], longest: 0, last: FakeRun.clock };
  const session = new Session(() => new FakeRun(), {
    now: () => FakeRun.clock,
    slice: 20,
    turn: () => {
      seen.turns++;
      seen.longest = Math.max(seen.longest, FakeRun.clock - seen.last);
      return new Promise((resolve) =>
        setImmediate(() => {
          seen.last = FakeRun.clock;
          resolve();
        }),
      );
    },
    onprogress: (done, total) => seen.progress.push(done === null ? null : [done, total]),
    onproblem: (text) => seen.problems.push(text),
    ...options,
  });
  return { session, seen };
}

// The run shown holds the entries up to the step shown, and so does every
// kept run up to its own step.
function assertconsistent(session) {
  assert.deepEqual(session.run.lines, session.entries.slice(0, session.shown));
  for (const [step, run] of session.kept) {
    assert.deepEqual(run.lines, session.entries.slice(0, step), `the run kept at step ${step}`);
  }
}

// Lets the work the session does when idle (keeping runs) finish.
async function idle(session) {
  while (session.keeping || session.busy) {
    await new Promise((resolve) => setImmediate(resolve));
  }
}

const lines = (count) => Array.from({ length: count }, (_, index) => (index % 2 ? `${index} ${count - index}` : '1'));

describe('answers in and out', () => {
  test('a file of answers is one line per step up to the step shown; End input is its end', () => {
    const cases = [
      [['1', '5 3', '2'], 3, '1\n5 3\n2\n'],
      [['1', '5 3', '2'], 1, '1\n'],
      [['1', '', '2', endofinput], 4, '1\n\n2\n'],
      [['x'], 0, ''],
    ];
    for (const [entries, step, text] of cases) {
      assert.equal(answerstext(entries, step), text);
      assert.deepEqual(parseanswers(text), entries.slice(0, step).filter((entry) => entry !== endofinput));
    }
  });

  test('opening reads any line end and drops a byte-order mark', () => {
    const cases = [
      ['1\r\n5 3\r\n2\r\n', ['1', '5 3', '2']],
      ['\uFEFF1\n2', ['1', '2']],
      ['1\r2\r\r', ['1', '2', '']],
      ['\n', ['']],
      ['', []],
      ['\uFEFF', []],
      ['a\u00e9\n\uFEFFb\n', ['a\u00e9', '\uFEFFb']], // only a leading mark is one
    ];
    for (const [text, expected] of cases) assert.deepEqual(parseanswers(text), expected, JSON.stringify(text));
  });
});

describe('the session', () => {
  test('moves in time, typing and branching keep every run at the entries up to its step', async () => {
    const { session } = makesession();
    const moves = [
      { type: 'open', entries: lines(40) },
      { type: 'go', step: 12 },
      { type: 'go', step: 39 },
      { type: 'go', step: 0 },
      { type: 'go', step: 41 }, // past the end: ignored
      { type: 'lines', lines: ['3 1 1'] }, // a branch at step 0
      { type: 'lines', lines: ['5', '2', '4'] },
      { type: 'go', step: 2 },
      { type: 'end' },
      { type: 'lines', lines: ['1'] }, // the program has ended
      { type: 'go', step: 1 },
      { type: 'restart' },
      { type: 'lines', lines: ['1', '7 7'] },
    ];
    const expected = [
      [40, 40], [40, 12], [40, 39], [40, 0], [40, 0], [1, 1], [4, 4], [4, 2], [3, 3], [3, 3], [3, 1], [0, 0], [2, 2],
    ];
    for (const [index, change] of moves.entries()) {
      await session.move(change);
      assert.deepEqual([session.entries.length, session.shown], expected[index], JSON.stringify(change));
      assertconsistent(session);
      await idle(session);
      assertconsistent(session);
    }
    assert.deepEqual(session.entries, ['1', '7 7']);
  });

  test('a session opens at the step asked for, with every later step there', async () => {
    for (const [entries, step] of [[lines(40), 12], [lines(600), 1], [[...lines(5), endofinput], 0], [lines(3), 3]]) {
      const { session } = makesession();
      await session.move({ type: 'open', entries, step });
      assert.deepEqual([session.shown, session.entries], [step, entries]);
      assertconsistent(session);
      await session.move({ type: 'go', step: entries.length });
      assertconsistent(session);
    }
  });

  test('lines past the program\'s end are no steps, however they come', async () => {
    const cases = [
      // [entries opened, at step, lines pasted after, entries kept]
      [['1', '6', '2', '4'], undefined, [], ['1', '6']],
      [[...lines(700), '6', ...lines(300)], 5, [], [...lines(700), '6']],
      [['2', endofinput, '1'], 1, [], ['2', endofinput]],
      [['1 5 3'], undefined, ['2', '6', '4', '5'], ['1 5 3', '2', '6']],
    ];
    for (const [entries, step, pasted, kept] of cases) {
      const { session, seen } = makesession();
      await session.move({ type: 'open', entries, step });
      if (pasted.length) await session.move({ type: 'lines', lines: pasted });
      assert.deepEqual(session.entries, kept);
      assert.equal(session.shown, Math.min(step ?? Infinity, kept.length));
      assert.match(seen.problems.at(-1), /(program ended at step \d+; the .* not sent|program has ended)/);
      assertconsistent(session);
      await session.move({ type: 'go', step: kept.length });
      assert.equal(session.shown, kept.length);
      await idle(session);
      assertconsistent(session);
    }
  });

  test('opening a long session gives the page turns, says how far it is, and steps back a short way', async () => {
    const { session, seen } = makesession();
    const entries = lines(10000);
    await session.move({ type: 'open', entries });
    assert.equal(session.shown, 10000);
    assert.ok(seen.turns >= 10000 / 40, `${seen.turns} turns`);
    assert.ok(seen.longest <= 40, `${seen.longest} ms without a turn`);
    const progress = seen.progress.filter(Boolean);
    assert.ok(progress.length > 100);
    assert.deepEqual(progress.map(([done]) => done), [...progress.map(([done]) => done)].sort((a, b) => a - b));
    assert.ok(progress.every(([, total]) => total === 10000));
    assert.equal(seen.progress.at(-1), null);

    await idle(session);
    assertconsistent(session);
    // Once the runs are kept, a step back or a jump feeds at most a stretch.
    for (const step of [9999, 9998, 1, 5000, 10000, 2500]) {
      // What each run held before: the one shown then has been fed this
      // many lines to get there.
      const held = new Map([...session.kept.values(), session.run].map((run) => [run, run.lines.length]));
      await session.move({ type: 'go', step });
      assert.equal(session.shown, step);
      const fed = session.run.lines.length - (held.get(session.run) ?? 0);
      assert.ok(fed <= session.spacing(), `${fed} lines fed to reach ${step}`);
      assertconsistent(session);
      await idle(session);
    }
  });

  test('keeping runs waits while the page holds it back, and goes on once released', async () => {
    const { session } = makesession();
    await session.move({ type: 'open', entries: lines(3000) });
    const release = session.hold();
    await new Promise((resolve) => setImmediate(resolve));
    const before = FakeRun.fed;
    for (let turn = 0; turn < 50; turn++) await new Promise((resolve) => setImmediate(resolve));
    assert.ok(FakeRun.fed - before <= session.batch, `${FakeRun.fed - before} lines fed while held`);
    release();
    release(); // a second call changes nothing
    await idle(session);
    assert.equal(session.kept.size, Math.floor(3000 / session.spacing()) + 1);
    assertconsistent(session);
  });

  test('a move in time cancels an opening or a paste, and the session stays whole', async () => {
    const { session, seen } = makesession();
    const opening = session.move({ type: 'open', entries: lines(5000) });
    // Let it get under way, then ask for step 3.
    while (session.shown < 100) await new Promise((resolve) => setImmediate(resolve));
    const before = FakeRun.fed;
    await Promise.all([opening, session.move({ type: 'go', step: 3 })]);
    assert.equal(session.shown, 3);
    assert.equal(session.entries.length, 5000);
    assert.ok(FakeRun.fed - before < 4000, 'the opening stopped');
    assertconsistent(session);

    const paste = session.move({ type: 'lines', lines: lines(3000) });
    while (session.shown < 50) await new Promise((resolve) => setImmediate(resolve));
    await Promise.all([paste, session.move({ type: 'go', step: 10 })]);
    assert.equal(session.shown, 10);
    assert.ok(session.entries.length < 3003, 'the paste stopped');
    assert.match(seen.problems.at(-1), /Stopped sending the pasted lines at step \d+/);
    assertconsistent(session);

    // A single line typed is never given up, and waits its turn.
    const typed = session.move({ type: 'lines', lines: ['2'] });
    await Promise.all([typed, session.move({ type: 'go', step: 1 })]);
    assert.equal(session.entries[10], '2');
    assert.equal(session.entries.length, 11);
    assert.equal(session.shown, 1);
    assertconsistent(session);
  });
});

// A run whose line "long" takes many turns of the page to read, as the
// program reads a line of a megabyte: it tells how far it is at each turn,
// and a run given up reads nothing more.
class LongLineRun extends FakeRun {
  async feed(line) {
    if (line === 'long') {
      for (let read = 0; read < 100; read++) {
        this.reading = { read: read * 1000, size: 100000 };
        await new Promise((resolve) => setImmediate(resolve));
        this.onturn?.();
        if (this.abandoned) return new Promise(() => {});
      }
      this.reading = null;
    }
    return super.feed(line);
  }
  lineprogress() {
    return this.reading ?? null;
  }
  abandon() {
    this.abandoned = true;
  }
}

describe('a long line', () => {
  test('says how far it is read, and a stop in the middle of it keeps every entry and a sound run', async () => {
    const lineprogress = [];
    const { session } = makesession({
      onprogress: (done, total, line) => line && lineprogress.push([done, total, line.read]),
    });
    session.makerun = () => new LongLineRun();
    const entries = ['1', '5 3', 'long', '2'];
    const opening = session.move({ type: 'open', entries });
    while (lineprogress.length < 3) await new Promise((resolve) => setImmediate(resolve));
    assert.ok(session.stop(), 'there was work to stop');
    await opening;
    assert.deepEqual(session.entries, entries);
    assert.equal(session.shown, 2, 'at the last step finished');
    assert.ok(!session.run.abandoned, 'the run shown is not the one given up');
    assert.ok(session.unfinished);
    assertconsistent(session);
    assert.deepEqual(lineprogress.slice(0, 2), [[2, 4, 0], [2, 4, 1000]], 'two steps done, the third one\'s line being read');

    // Asked for again, the line is read to its end.
    await session.move({ type: 'go', step: 4 });
    assert.equal(session.shown, 4);
    assertconsistent(session);
  });
});

describe('what each step did', () => {
  // A stand-in's facts: the line it read for the step, as the program
  // would have answered it.
  const readfacts = (run, step) => (step <= run.lines.length ? { line: run.lines[step - 1] } : null);

  test('change with the entries, whichever move is still under way when they change', async () => {
    const { session } = makesession({ readfacts });
    await session.move({ type: 'restart' });
    await session.move({ type: 'lines', lines: ['1 3 2'] });
    await session.move({ type: 'lines', lines: ['1 4 1'] });
    await session.move({ type: 'lines', lines: ['1 5 0'] });
    assert.deepEqual([1, 2, 3].map((step) => session.factsof(step)?.line), ['1 3 2', '1 4 1', '1 5 0']);
    // A step back, and a line sent before it is done: step 3 is the new line.
    session.move({ type: 'go', step: 2 });
    await session.move({ type: 'lines', lines: ['7'] });
    assert.deepEqual(session.entries, ['1 3 2', '1 4 1', '7']);
    assert.deepEqual([1, 2, 3].map((step) => session.factsof(step)?.line), ['1 3 2', '1 4 1', '7']);
    // Seen at step 3, known at step 1; gone with a new session.
    await session.move({ type: 'go', step: 1 });
    assert.equal(session.factsof(3).line, '7');
    await session.move({ type: 'open', entries: ['2', '4'], step: 0 });
    assert.equal(session.factsof(1), null, 'no run has been at step 1 of the new session');
    assert.equal(session.factsof(0), null);
    await session.move({ type: 'end' });
    assert.equal(session.factsof(1), null, 'End input did nothing');
    await idle(session);
  });
});
