// Undo over a real session whose runs are stand-ins: what drops steps says
// so in the status line, and its Undo brings back the session before, at
// its step.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Session } from '../../session.js';
import { Undo } from '../../undo.js';

class FakeRun {
  constructor() {
    this.finished = false;
  }
  async start() {}
  async feed(line) {
    if (line === '6') this.finished = true;
  }
  async end() {
    this.finished = true;
  }
  async feedmany(lines) {
    for (const line of lines) await (line === null ? this.end() : this.feed(line));
  }
}

function makeundo(entries, step) {
  const session = new Session(() => new FakeRun(), { turn: () => new Promise(setImmediate) });
  const said = [];
  let owned = 0;
  const undo = new Undo({
    session,
    move: (change) => session.move(change),
    say: (text, problem = false, action = null) => said.push({ text, problem, action }),
    own: () => owned++,
  });
  return { session, undo, said, owned: () => owned, ready: session.move({ type: 'open', entries, step }) };
}

test('an answer sent at an earlier step that changes the session can be undone; one that changes nothing says nothing', async () => {
  const cases = [
    // at step, lines sent, what is said (null: nothing)
    { at: 1, lines: ['7'], said: 'Steps 2 to 4 were replaced by what was sent at step 1. The session of 4 steps before it can be brought back.' },
    // The same answer as was there: the steps after it are still dropped.
    { at: 1, lines: ['2'], said: 'Steps 3 to 4 were replaced by what was sent at step 2. The session of 4 steps before it can be brought back.' },
    // A paste of the very answers that were there changes nothing.
    { at: 2, lines: ['3', '4'], said: null },
    { at: 4, lines: ['3'], said: null },
  ];
  for (const { at, lines, said: expected } of cases) {
    const { session, undo, said, ready } = makeundo(['1 5 3', '2', '3', '4'], at);
    await ready;
    await undo.send({ type: 'lines', lines });
    if (expected === null) {
      assert.deepEqual(said, [], `at step ${at}, ${lines}`);
      continue;
    }
    assert.equal(said.length, 1);
    assert.equal(said[0].text, expected);
    assert.equal(said[0].action.name, 'Undo');
    said[0].action.run();
    await session.work;
    assert.deepEqual(session.entries, ['1 5 3', '2', '3', '4'], `Undo at step ${at} brings the session back`);
    assert.equal(session.shown, at, 'at the step it was shown at');
  }
});

test('a session opened or started over another offers it back; over an empty one it only says what was done', async () => {
  const { session, undo, said, owned, ready } = makeundo(['1 5 3', '2', '3'], 2);
  await ready;
  await undo.replace({ type: 'restart' }, 'Started again.');
  assert.deepEqual(session.entries, []);
  assert.equal(said[0].text, 'Started again. The session of 3 steps before it can be brought back.');
  assert.equal(owned(), 1, 'the session replaced is this tab’s own');

  await undo.replace({ type: 'open', entries: ['1 1 1'] }, 'Opened a kept session.');
  assert.deepEqual(said[1], { text: 'Opened a kept session.', problem: false, action: null }, 'nothing to bring back');

  said[0].action.run();
  await session.work;
  assert.deepEqual([session.entries, session.shown], [['1 5 3', '2', '3'], 2]);
  assert.equal(said.at(-1).text, '', 'Undo clears the line');
});
