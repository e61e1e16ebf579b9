// Sessions kept per tab, over stand-ins for localStorage (shared by the
// tabs) and sessionStorage (one per tab).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { KeptSessions, limit, salvage, version } from '../../keptsessions.js';
import { Storage } from './fakes.mjs';


let clock = 0;
let ids = 0;
const tab = (shared, own = new Storage(), path = '/') =>
  new KeptSessions(shared, own, path, { now: () => ++clock, newid: () => `tab${++ids}` });

test('each tab keeps its own session, a reload finds it, a new tab opens the one used last', () => {
  const shared = new Storage();
  const astorage = new Storage();
  const a = tab(shared, astorage);
  const b = tab(shared);
  assert.equal(a.load(), null, 'nothing kept yet');
  a.save({ entries: ['1 5 3', '2'], shown: 2 });
  b.save({ entries: ['3 4 2'], shown: 1 });
  a.save({ entries: ['1 5 3', '2', '5'], shown: 1 });
  // Neither wrote over the other.
  assert.deepEqual(tab(shared, astorage).load().entries, ['1 5 3', '2', '5'], 'a reload of tab a');
  assert.equal(tab(shared, astorage).load().shown, 1);
  assert.deepEqual(b.load().entries, ['3 4 2']);
  // A new tab: the session used last, not yet its own.
  const c = tab(shared);
  assert.deepEqual(c.load().entries, ['1 5 3', '2', '5']);
  assert.notEqual(c.load().key, c.key);
  assert.deepEqual(c.list().map((kept) => kept.entries.length), [3, 1]);
  // Another copy of the page on the site keeps its own.
  assert.equal(tab(shared, new Storage(), '/other/').load(), null);
  // Forgotten, it is gone for every tab.
  c.forget(a.key);
  assert.deepEqual(tab(shared).load().entries, ['3 4 2']);
  // What cannot be read is not offered.
  shared.setItem('polyadd:session:/:broken', '{"entries":[1],"shown":0}');
  shared.setItem('polyadd:session:/:junk', 'not json');
  assert.deepEqual(c.list().map((kept) => kept.key), [b.key]);
});

test(`at most ${limit} are kept: past that a tab's session waits to be kept, and none of the others is dropped`, () => {
  const shared = new Storage();
  const tabs = Array.from({ length: limit }, () => tab(shared));
  for (const [index, one] of tabs.entries()) one.save({ entries: [String(index)], shown: 1 });
  const late = tab(shared);
  assert.throws(() => late.save({ entries: ['x'], shown: 1 }), RangeError);
  assert.equal(late.list().length, limit);
  // A tab that has one kept goes on keeping it.
  tabs[0].save({ entries: ['0', '2'], shown: 2 });
  tabs[1].forget(tabs[1].key);
  late.save({ entries: ['x'], shown: 1 });
  assert.equal(late.list()[0].key, late.key);
});

test('a session kept before tabs had their own is still listed and opened', () => {
  const shared = new Storage();
  shared.setItem('polyadd:session:/', JSON.stringify({ entries: ['1 5 3'], shown: 1 }));
  const one = tab(shared);
  assert.deepEqual(one.load().entries, ['1 5 3']);
  one.forget('polyadd:session:/');
  assert.equal(one.load(), null);
});

test('a tab the browser duplicated takes an id of its own; a reload keeps its id', async () => {
  const shared = new Storage();
  const own = new Storage();
  const channels = [];
  const channel = () => channels[channels.push(new BroadcastChannel('polyadd:tabs:/test')) - 1];
  try {
    const original = tab(shared, own);
    await original.claim(channel(), 50);
    original.save({ entries: ['1 5 3'], shown: 1 });
    // The duplicate starts with a copy of the original's sessionStorage.
    const copy = new Storage();
    copy.setItem('polyadd:tab:/', own.getItem('polyadd:tab:/'));
    const duplicate = tab(shared, copy);
    assert.equal(duplicate.id, original.id);
    await duplicate.claim(channel(), 200);
    assert.notEqual(duplicate.id, original.id);
    assert.equal(copy.getItem('polyadd:tab:/'), duplicate.id, 'and keeps it over its reloads');
    duplicate.save({ entries: ['3 4 2'], shown: 1 });
    assert.deepEqual(original.load().entries, ['1 5 3'], "the original's session is its own still");
    // A reload: the page before it is gone, nobody holds the id.
    channels[0].close();
    const reloaded = tab(shared, own);
    await reloaded.claim(channel(), 50);
    assert.equal(reloaded.id, original.id);
  } finally {
    for (const one of channels) one.close();
  }
});

test('a storage the browser bars keeps nothing and lists nothing, and saying so is left to the page', () => {
  const barred = new DOMException('barred', 'SecurityError');
  const refuse = () => {
    throw barred;
  };
  const storage = { getItem: refuse, setItem: refuse, removeItem: refuse, key: refuse, get length() { return refuse(); } };
  const kept = new KeptSessions(storage, storage, '/', { newid: () => 'only' });
  assert.equal(kept.id, 'only');
  assert.equal(kept.load(), null);
  assert.deepEqual(kept.list(), []);
  kept.forget(kept.key);
  assert.throws(() => kept.save({ entries: ['1'], shown: 1 }), (error) => error === barred);
});

test('a session stored before versions still opens; a saved one carries the version', () => {
  const shared = new Storage();
  const own = new Storage();
  const a = tab(shared, own);
  shared.setItem(a.key, JSON.stringify({ entries: ['1 5 3', '6'], shown: 1, saved: 5 }));
  const opened = tab(shared, own).load();
  assert.deepEqual([opened.entries, opened.shown], [['1 5 3', '6'], 1]);
  a.save({ entries: ['1 5 3'], shown: 1 });
  assert.equal(JSON.parse(shared.getItem(a.key)).version, version);
  assert.deepEqual(tab(shared, own).load().entries, ['1 5 3']);
});

test("this tab's own session that cannot be read is kept aside, untouched, and told of", () => {
  const cases = [
    ['not JSON', '{"entries":["1 5 3"', /not valid JSON/, false],
    ['not an object', '[1,2]', /not a session/, false],
    ['answers of the wrong type', '{"entries":"1 5 3","shown":0}', /no list of answers/, false],
    ['a null among the answers', '{"entries":["1 5 3",null,"2"],"shown":1}', /not all text/, true],
    ['a step past the answers', '{"entries":["1 5 3"],"shown":4}', /step is not one/, true],
    ['another layout', '{"version":"x","entries":["1 5 3"],"shown":1}', /another layout/, true],
    ['a newer page', `{"version":${version + 1},"entries":["1 5 3"],"shown":1}`, /newer page/, true],
  ];
  for (const [name, text, problem, answers] of cases) {
    const shared = new Storage();
    const own = new Storage();
    const first = tab(shared, own);
    first.save({ entries: ['3 4 2'], shown: 1 });
    const other = tab(shared);
    other.save({ entries: ['7'], shown: 1 });
    shared.setItem(first.key, text);
    const reloaded = tab(shared, own);
    // The other tab's session opens instead.
    assert.deepEqual(reloaded.load()?.entries, ['7'], name);
    assert.match(reloaded.unread.problem, problem, name);
    assert.equal(reloaded.unread.text, text, name);
    assert.equal(shared.getItem(reloaded.unread.key), text, `${name}: kept aside as it was`);
    assert.notEqual(reloaded.unread.key, reloaded.key, name);
    // Saving this tab's session does not touch it.
    reloaded.save({ entries: ['1 1 1'], shown: 1 });
    assert.equal(shared.getItem(reloaded.unread.key), text, `${name}: not written over`);
    assert.deepEqual(reloaded.list().map((kept) => kept.entries[0]).sort(), ['1 1 1', '7'], `${name}: not listed`);
    const { answers: asanswers, text: download } = salvage(text);
    assert.equal(asanswers, answers, name);
    if (answers) assert.equal(download, '1 5 3\n' + (name === 'a null among the answers' ? '2\n' : ''), name);
    if (!asanswers) assert.equal(download, text, name);
  }
});

test('where the aside cannot be written, this tab takes a new key and leaves the unread one where it is', () => {
  const shared = new Storage();
  const own = new Storage();
  const first = tab(shared, own);
  shared.setItem(first.key, 'not json');
  shared.setItem = function (key, value) {
    if (key.startsWith('polyadd:aside:')) throw new DOMException('full', 'QuotaExceededError');
    Storage.prototype.setItem.call(this, key, value);
  };
  const reloaded = tab(shared, own);
  assert.equal(reloaded.load(), null);
  assert.equal(reloaded.unread.key, first.key);
  assert.notEqual(reloaded.key, first.key);
  reloaded.save({ entries: ['1 5 3'], shown: 1 });
  assert.equal(shared.getItem(first.key), 'not json');
  assert.equal(tab(shared, own).key, reloaded.key, 'a reload finds the new key');
});
