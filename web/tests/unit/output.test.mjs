// A step's output handed on as the program writes it: the site's own
// program, under node, lists a long polynomial many times in one step.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { built, loadsite, unbuilt } from './site.mjs';

// 2,000 terms, then 1,000 listings of them on one line: about 26 MB in one step.
const lines = [Array.from({ length: 2000 }, (_, i) => `1 1 ${i}`).join(' '), Array(1000).fill('2').join(' ')];

test('a step that writes megabytes hands them on in pieces while it runs, every byte', { skip: built ? false : unbuilt }, async () => {
  const {
    compiled,
    module: { Run },
  } = await loadsite('program.js');
  const keeping = new Run(compiled, { wholeoutput: true });
  await keeping.start();
  await keeping.feedmany(lines);
  const whole = Buffer.from(await keeping.output().arrayBuffer());
  assert.ok(whole.length > 20e6, `${whole.length} bytes`);

  const run = new Run(compiled, { wholeoutput: true });
  const pieces = [];
  let turns = 0;
  run.onoutput = async (piece) => pieces.push(Buffer.from(await piece.arrayBuffer()));
  run.onturn = () => turns++;
  await run.start();
  await run.feed(lines[0]);
  const before = pieces.length;
  await run.feed(lines[1]);
  assert.ok(pieces.length - before >= 2, `${pieces.length - before} pieces handed on in the middle of the step`);
  assert.equal(turns, pieces.length, 'the page had a turn after each');
  assert.ok(pieces.every((piece) => piece.length <= 8.5 * 2 ** 20), 'none holds much more than 8 MiB');
  pieces.push(Buffer.from(await run.takeoutput().arrayBuffer()));
  assert.ok(Buffer.concat(pieces).equals(whole), 'the pieces are the output, every byte');
});

test('a run given up while it hands its output on goes no further', { skip: built ? false : unbuilt }, async () => {
  const {
    compiled,
    module: { Run },
  } = await loadsite('program.js');
  // Two runs fed alike, one given up at its first turn: once the other has
  // gone on to its next piece, the first would have too.
  const [givenup, going] = [new Run(compiled, { wholeoutput: true }), new Run(compiled, { wholeoutput: true })];
  const handed = new Map([
    [givenup, 0],
    [going, 0],
  ]);
  for (const run of [givenup, going]) {
    run.onoutput = async () => handed.set(run, handed.get(run) + 1);
    await run.start();
    await run.feed(lines[0]);
  }
  givenup.onturn = () => givenup.abandon();
  givenup.feed(lines[1]);
  let fed = false;
  going.feed(lines[1]).then(() => (fed = true));
  while (handed.get(going) < 2 && !fed) await new Promise(setImmediate);
  assert.ok(handed.get(going) >= 2, 'the other run handed on a second piece');
  assert.equal(handed.get(givenup), 1);
  assert.equal(givenup.finished, false);
});

test('a run whose output cannot be handed on ends as the page failing, and does not hang', { skip: built ? false : unbuilt }, async () => {
  const {
    compiled,
    module: { Run },
  } = await loadsite('program.js');
  const run = new Run(compiled, { wholeoutput: true });
  const full = new DOMException('no room left', 'QuotaExceededError');
  let handed = 0;
  run.onoutput = async () => {
    if (++handed === 2) throw full;
  };
  await run.start();
  await run.feed(lines[0]);
  await run.feed(lines[1]);
  assert.equal(run.finished, true);
  assert.equal(run.failure, full);
  assert.equal(handed, 2, 'nothing handed on after the failure');
});
