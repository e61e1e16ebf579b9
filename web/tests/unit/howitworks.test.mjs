// The panel's states from a run's events, without the page: the lists at each
// statement, from the lists after the action and when each new term joined,
// the pointers, the sentences and the questions.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { Lanes, Stretch, actionof, drawnstate, functionat, functions, grownlist, sentenceof } from '../../howitworks.js';
import { answertargets, question } from '../../predict.js';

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
  assert.equal(functionat(ranges, lineof('head->expo < expo')), 'insertnode');
  assert.equal(functionat(ranges, lineof('a->expo == b->expo')), 'polyadd');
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
const held = new Map([five, four, seven].map((term) => [term.id, term]));
const term = (id) => held.get(id);
const before = view([[100, '5', 3], [200, '4', 1]]);
const event = (kind, fragment, extra = {}) => ({ kind, line: lineof(fragment), holds: null, subject: null, pointers: {}, ...extra });
const events = [
  event('allocated', 'store->make(', { subject: { ...seven, next: null } }),
  event('compared', 'head->expo < expo', { holds: false }),
  event('moved', 'node* at =', { pointers: { at: 100 } }),
  event('compared', 'at->next->expo > expo', { holds: false, pointers: { at: 100 } }),
  event('linked', 'term->next = at->next', { subject: { ...seven, next: 200 }, pointers: { at: 100, term: 300 } }),
  event('linked', '  at->next = term;', { subject: { ...five, next: 300 }, pointers: { at: 100, term: 300 } }),
];
const empty = new Uint32Array(0);
// Every statement a Stretch holds, in order.
const statesof = (options) => {
  const stretch = new Stretch(options);
  return Array.from({ length: stretch.highest - stretch.lowest + 1 }, (_, at) => stretch.state(stretch.lowest + at));
};
const listof = (state, lanes, key = 'one') =>
  drawnstate(state, { lanes, term, kind: 'insert', last: false }).lists[key].map((item) => (item.node ? `${item.node.coeff}x^${item.node.expo}` : item.more));

test('an insertion: the new node stands apart until it is linked, and the pointers follow the events', () => {
  const after = view([[100, '5', 3], [300, '7', 2], [200, '4', 1]]);
  const target = grownlist(before, after);
  assert.equal(target, 'one');
  // The list after the action; 7x^2 joined it at step 5.
  const lanes = new Lanes({ one: Uint32Array.of(100, 300, 200), two: empty, sum: empty }, new Map([[300, 5]]), 'one');
  const states = statesof({ events, kind: 'insert', ranges });
  const said = (state) => sentenceof(state, { kind: 'insert', lines, term, lanes, target });
  assert.equal(states.length, events.length + 1);
  assert.deepEqual(listof(states[0], lanes), ['5x^3', '4x^1']);
  const loose = (state) => drawnstate(state, { lanes, term, kind: 'insert', last: false }).loose.map((item) => item.node.id);
  assert.deepEqual(loose(states[1]), [300], 'made, not linked');
  // Its next set, it is still in no list.
  assert.deepEqual(listof(states[5], lanes), ['5x^3', '4x^1']);
  assert.deepEqual(loose(states[5]), [300]);
  assert.deepEqual(listof(states[6], lanes), ['5x^3', '7x^2', '4x^1']);
  assert.deepEqual(loose(states[6]), []);
  assert.equal(states[3].pointers.at, 100);
  assert.deepEqual(states.map((state) => state.fn), [null, ...events.map(() => 'insertnode')]);
  assert.match(said(states[2]), /exponent 3 is not less than 2/);
  assert.match(said(states[4]), /Exponent 1 is not greater than 2: the new term goes in right behind 5x\^3/);
  assert.ok(states.some((state) => state.note?.startsWith('head is')));
});

test('a term linked in front of the head becomes the drawn list\'s head', () => {
  const head = [
    event('allocated', 'store->make(', { subject: { ...seven, expo: 9, next: null } }),
    event('compared', 'head->expo < expo', { holds: true }),
    event('linked', 'term->next = head;', { subject: { ...seven, expo: 9, next: 100 }, pointers: { head: 100, term: 300 } }),
  ];
  held.set(300, { ...seven, expo: 9 });
  try {
    const lanes = new Lanes({ one: Uint32Array.of(300, 100, 200), two: empty, sum: empty }, new Map([[300, 2]]), 'one');
    const states = statesof({ events: head, kind: 'insert', ranges });
    assert.deepEqual(listof(states[2], lanes), ['5x^3', '4x^1']);
    assert.deepEqual(listof(states[3], lanes), ['7x^9', '5x^3', '4x^1']);
    assert.match(sentenceof(states[2], { kind: 'insert', lines, term, lanes, target: 'one' }), /exponent 3 is less than 9: the new term goes in front/);
  } finally {
    held.set(300, seven);
  }
});

// A list of 100 terms, ids 1000 to 1099, the second half joined by the action.
test('a long list is drawn at its ends and around the pointers, with what it leaves out counted', () => {
  const order = Uint32Array.from({ length: 100 }, (_, at) => 1000 + at);
  for (const id of order) held.set(id, { id, coeff: '1', expo: 2000 - id });
  const joins = new Map(Array.from({ length: 50 }, (_, at) => [1050 + at, 10 * at]));
  const lanes = new Lanes({ one: empty, two: empty, sum: order }, joins, 'sum');
  const drawn = (number, pointers) =>
    drawnstate({ number, pointers, newterm: null }, { lanes, term, kind: 'sum', last: false }).lists.sum.map((item) =>
      item.node ? item.node.id : { more: item.more },
    );
  // Before anything joined: the first 50 only.
  assert.deepEqual(drawn(0, {}), [1000, { more: 48 }, 1049]);
  // After step 100 (statement 101), 11 more have joined; `a` at 1020.
  assert.deepEqual(drawn(101, { a: 1020 }), [1000, { more: 18 }, 1019, 1020, 1021, { more: 38 }, 1060]);
  assert.equal(lanes.head('sum', 0), 1000);
  assert.equal(lanes.after('sum', 1049, 0), null, 'the term after the last one joined');
  assert.equal(lanes.after('sum', 1049, 1), 1050);
  // A stretch that does not begin the action starts with no statement 0.
  const states = statesof({ events: events.slice(2, 4), first: 40, kind: 'sum', ranges });
  assert.deepEqual(states.map((state) => state.number), [41, 42]);
});

test('Predict asks at the comparisons that decide the way, with the program\'s outcome as the answer', () => {
  const lanes = new Lanes({ one: Uint32Array.of(100, 300, 200), two: empty, sum: empty }, new Map([[300, 5]]), 'one');
  const states = statesof({ events, kind: 'insert', ranges });
  assert.equal(question(states[2], states[3], lines).answer, 'Behind the head');
  assert.equal(question(states[4], states[5], lines).answer, 'Stops here');
  assert.equal(question(states[1], states[2], lines), null, 'not at an allocation');
  // A click answers on the node the walk would move on to (the new term,
  // 300, not in the list yet, is passed over) or in the gaps it decides.
  const click = (state) => answertargets(state, question(state, null, lines), lanes, 'one');
  assert.deepEqual(click(states[4]), { nodes: new Map([[200, 'Moves on']]), gaps: new Map([['after:100', 'Stops here']]) });
  assert.deepEqual(click(states[2]), {
    nodes: new Map(),
    gaps: new Map([['before:100', 'In front of the head'], ['after:100', 'Behind the head']]),
  });
  const add = (holds, fragment) => ({ fn: 'polyadd', event: event('compared', fragment, { holds, pointers: { a: 100, b: 200 } }) });
  assert.equal(question(add(false, 'a->expo == b->expo'), add(true, 'compared(a->expo > b->expo'), lines).answer, "a's term");
  assert.equal(question(add(false, 'a->expo == b->expo'), add(false, 'compared(a->expo > b->expo'), lines).answer, "b's term");
  assert.equal(question(add(true, 'a->expo == b->expo'), null, lines).answer, 'both');
  // Without the comparison after it (held in another stretch), nothing is asked.
  assert.equal(question(add(false, 'a->expo == b->expo'), null, lines), null);
  // An empty operand decides no way a learner predicts.
  assert.equal(question(add(true, 'compared(first == nullptr)'), null, lines), null);
});

test('a stretch works a state out from the nearest point it kept, and a stretch that follows another goes on from it', () => {
  const whole = statesof({ events, kind: 'insert', ranges });
  assert.deepEqual(statesof({ events, kind: 'insert', ranges, every: 2 }), whole);
  const front = new Stretch({ events: events.slice(0, 3), kind: 'insert', ranges });
  const back = statesof({ events: events.slice(3), first: 3, kind: 'insert', ranges, carry: front.carry });
  assert.deepEqual(back, whole.slice(4));
  // Without what came before, the pointers are those reported since.
  const alone = statesof({ events: events.slice(3), first: 3, kind: 'insert', ranges });
  assert.deepEqual(alone.map((state) => state.pointers), [{ at: 100 }, { at: 100, term: 300 }, { at: 100, term: 300 }]);
  assert.equal(new Stretch({ events, kind: 'insert', ranges }).state(events.length + 1), null);
});
