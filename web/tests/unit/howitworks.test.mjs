// The panel's states from a run's events, without the page: the lists as the
// events leave them, the pointers, and the sentences.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { actionof, functionat, functions, grownlist, panelstates } from '../../howitworks.js';

const text = readFileSync(new URL('../../../src/polynomial.cpp', import.meta.url), 'utf8');
const lines = text.split('\n');
const ranges = functions(text);
const lineof = (fragment) => lines.findIndex((line) => line.includes(fragment)) + 1;

test('an action is told by what the program wrote for it', () => {
  const cases = [
    ['\n NODE IS ADDED \n\n Press 1 For Add New Element', 'insert'],
    ['\n NODE is Added \n', 'insert'],
    ['\n OVERFLOW \n', 'insert'],
    ['\n ELEMENTS OF POLYNOMAIL \n\n 5 x ^ 3\n', 'list'],
    // A sum's insertions write their messages too.
    ['\n The Resultant Polymail After Addition \n\n NODE IS ADDED \n', 'sum'],
    ['\n Enter New Co-efficient : ', null],
    ['\n INVALID INPUT TRY AGAIN \n', null],
  ];
  for (const [output, action] of cases) assert.equal(actionof(output), action, output);
});

test('each function of polynomial.cpp runs from its first line to its closing brace', () => {
  assert.deepEqual(ranges.map((range) => range.name), ['insertnode', 'traverse', 'polyadd']);
  for (const range of ranges) {
    assert.match(lines[range.first - 1], new RegExp(`\\b${range.name}\\(`));
    assert.equal(lines[range.last - 1], '}');
  }
  assert.equal(functionat(ranges, lineof('compared(head->expo < expo)')), 'insertnode');
  assert.equal(functionat(ranges, lineof('compared(a->expo == b->expo')), 'polyadd');
  assert.equal(functionat(ranges, 1), null);
});

// 7x^2 entered between 5x^3 and 4x^1 of polynomial one, as the program
// reports it (the ids are addresses).
const view = (one) => ({
  one: { length: one.length, terms: one.map((term, index) => [index, ...term]) },
  two: { length: 0, terms: [] },
  sum: { length: 0, terms: [] },
  placed: null,
});
const five = { id: 100, coeff: '5', expo: 3 };
const four = { id: 200, coeff: '4', expo: 1 };
const seven = { id: 300, coeff: '7', expo: 2 };
const before = view([[100, '5', 3], [200, '4', 1]]);
const event = (kind, fragment, extra = {}) => ({ kind, line: lineof(fragment), holds: null, subject: null, pointers: {}, ...extra });
const events = [
  event('allocated', 'term = made(', { subject: { ...seven, next: null } }),
  event('compared', 'compared(head->expo < expo)', { holds: false }),
  event('moved', 'node* at =', { pointers: { at: 100 } }),
  event('compared', 'compared(at->next->expo > expo', { holds: false, pointers: { at: 100 } }),
  event('linked', 'term->next = at->next', { subject: { ...seven, next: 200 }, pointers: { at: 100, term: 300 } }),
  event('linked', '  at->next = term;', { subject: { ...five, next: 300 }, pointers: { at: 100, term: 300 } }),
];

test('an insertion: the new node stands apart until it is linked, and the pointers follow the events', () => {
  const after = view([[100, '5', 3], [300, '7', 2], [200, '4', 1]]);
  const target = grownlist(before, after);
  assert.equal(target, 'one');
  const states = panelstates({ events, before, kind: 'insert', ranges, lines, target });
  assert.equal(states.length, events.length + 1);
  const terms = (state) => state.lists.one.map((node) => `${node.coeff}x^${node.expo}`);
  assert.deepEqual(terms(states[0]), ['5x^3', '4x^1']);
  assert.deepEqual(states[1].loose.map((node) => node.id), [300], 'made, not linked');
  // Its next set, it is still in no list.
  assert.deepEqual(terms(states[5]), ['5x^3', '4x^1']);
  assert.equal(states[5].loose[0].next, 200);
  assert.deepEqual(terms(states[6]), ['5x^3', '7x^2', '4x^1']);
  assert.deepEqual(states[6].loose, []);
  assert.equal(states[3].pointers.at, 100);
  assert.deepEqual(states.map((state) => state.fn), [null, ...events.map(() => 'insertnode')]);
  assert.match(states[2].sentence, /exponent 3 is not less than 2/);
  assert.match(states[4].sentence, /Exponent 1 is not greater than 2: the new term goes in right behind 5x\^3/);
  assert.ok(states.some((state) => state.note?.startsWith('head is')));
});

test('a term linked in front of the head becomes the drawn list\'s head', () => {
  const head = [
    event('allocated', 'term = made(', { subject: { ...seven, expo: 9, next: null } }),
    event('compared', 'compared(head->expo < expo)', { holds: true }),
    event('linked', 'term->next = head;', { subject: { ...seven, expo: 9, next: 100 }, pointers: { head: 100, term: 300 } }),
  ];
  const states = panelstates({ events: head, before, kind: 'insert', ranges, lines, target: 'one' });
  assert.deepEqual(states.at(-1).lists.one.map((node) => node.id), [300, 100, 200]);
  assert.match(states[2].sentence, /exponent 3 is less than 9: the new term goes in front/);
});
