// This tab's session kept for a reload, over stand-ins for localStorage and
// sessionStorage: when it is stored, what a failure says, and a stored
// session that cannot be read offered as a download.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { KeptSessions, limit } from '../../keptsessions.js';
import { Keeping } from '../../keeping.js';
import { Storage } from './fakes.mjs';


let ids = 0;
function tab(shared, session) {
  const kept = new KeptSessions(shared, new Storage(), '/', { newid: () => `tab${++ids}` });
  const said = [];
  const downloads = [];
  const keeping = new Keeping(kept, session, {
    say: (text, problem = false, action = null) => said.push({ text, problem, action }),
    download: (blob, name) => downloads.push({ blob, name }),
  });
  return { kept, keeping, said, downloads };
}

test('another tab’s session, opened as a tab begins, and this tab’s own once forgotten, are stored only once changed', () => {
  const shared = new Storage();
  const first = tab(shared, { entries: ['1 5 3', '2'], shown: 2 });
  first.keeping.store();
  const second = tab(shared, { entries: [], shown: 0 });
  const opened = second.keeping.load();
  assert.deepEqual(opened.entries, ['1 5 3', '2'], 'a new tab opens the one used last');
  second.keeping.session = opened;
  second.keeping.store();
  assert.equal(second.kept.list().length, 1, 'not stored as the second tab’s own');
  second.keeping.own();
  second.keeping.store();
  assert.equal(second.kept.list().length, 2, 'stored once it is this tab’s');

  const mine = second.kept.list().find((one) => one.mine);
  second.keeping.forget(mine);
  second.keeping.store();
  assert.equal(second.kept.list().length, 1, 'forgotten stays forgotten until it changes');
  assert.equal(second.kept.load().key, first.kept.key, 'a reload opens the other tab’s');
});

test('a session that cannot be kept is said once, until one is kept again', () => {
  const full = new Storage();
  for (let index = 0; index < limit; index++) full.setItem(`polyadd:session:/:other${index}`, JSON.stringify({ entries: [], shown: 0, saved: index }));
  const { keeping, said } = tab(full, { entries: ['1 1 1'], shown: 1 });
  keeping.store();
  keeping.store();
  assert.deepEqual(said.map(({ text, problem }) => [text, problem]), [
    [`This session is not kept for a reload: ${limit} sessions are kept already in this browser. Forget one under Kept sessions, or use Save answers.`, true],
  ]);

  const barred = new Storage();
  barred.setItem = () => {
    throw new DOMException('full', 'QuotaExceededError');
  };
  const other = tab(barred, { entries: ['1 1 1'], shown: 1 });
  other.keeping.store();
  barred.setItem = Storage.prototype.setItem;
  other.keeping.store();
  barred.setItem = () => {
    throw new DOMException('full', 'QuotaExceededError');
  };
  other.keeping.store();
  assert.deepEqual(other.said.map(({ text }) => text), [
    'This session could not be kept for a reload (QuotaExceededError); Save answers keeps it.',
    'This session could not be kept for a reload (QuotaExceededError); Save answers keeps it.',
  ], 'said again after a session was kept in between');
});

test('this tab’s own that cannot be read is told of, and offered as its answers or as it was stored', async () => {
  const cases = [
    { stored: '{"entries":["1 5 3",null,"2"],"shown":9}', name: 'polyadd-unread-answers.txt', action: 'Download its answers', contents: '1 5 3\n2\n' },
    { stored: 'not json', name: 'polyadd-unread-session.txt', action: 'Download it', contents: 'not json' },
  ];
  for (const { stored, name, action, contents } of cases) {
    const shared = new Storage();
    const { kept, keeping, said, downloads } = tab(shared, { entries: [], shown: 0 });
    shared.setItem(kept.key, stored);
    assert.equal(keeping.load(), null);
    assert.equal(said.length, 1);
    assert.match(said[0].text, /^The session kept in this tab could not be opened \(.+\); it is kept aside, untouched\.$/);
    assert.equal(said[0].action.name, action);
    said[0].action.run();
    assert.equal(downloads[0].name, name);
    assert.equal(await downloads[0].blob.text(), contents);
    keeping.store();
    assert.ok([...shared.items.values()].includes(stored), 'what was stored is still there');
  }
});

test('a session not all run is stored as such, and a reload offers it instead of opening it, keeping it apart', async () => {
  const shared = new Storage();
  const own = new Storage();
  const kept = new KeptSessions(shared, own, '/', { newid: () => `tab${++ids}` });
  const session = { entries: ['1 5 3', '2', '2'], shown: 1, unfinished: true };
  new Keeping(kept, session, { say: () => {}, download: () => {} }).store();

  const reloaded = new KeptSessions(shared, own, '/', { newid: () => `tab${++ids}` });
  const said = [];
  const opened = [];
  const keeping = new Keeping(reloaded, { entries: [], shown: 0 }, {
    say: (text, problem = false, action = null) => said.push({ text, action }),
    download: () => {},
    open: (one) => opened.push(one),
  });
  assert.equal(keeping.load(), null, 'not opened');
  assert.equal(said[0].text, 'A session of 3 answers, not all run yet (it was left at step 1), is kept and was not opened again: opening it runs them.');
  keeping.own();
  keeping.store();
  const list = reloaded.list();
  assert.equal(list.length, 2, 'what this tab stores now goes elsewhere');
  assert.deepEqual(list.find((one) => !one.mine).entries, ['1 5 3', '2', '2']);
  said[0].action.run();
  assert.deepEqual([opened[0].entries, opened[0].shown, opened[0].unfinished], [['1 5 3', '2', '2'], 1, true]);
});
