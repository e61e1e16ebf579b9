// The panel's states from a run's events, without the page: the lists at each
// statement, from the lists after the action and when each new term joined,
// the pointers, the sentences and the questions.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { Lanes, Stretch, actionof, conditionof, drawnstate, functionat, functions, grownlist, sentenceof } from '../../howitworks.js';
import { answertargets, question } from '../../predict.js';

const text = readFileSync(new URL('../../../src/polynomial.cpp', import.meta.url), 'utf8');
const lines = text.split('\n');
const ranges = functions(text);
const lineof = (fragment) => lines.findIndex((line) => line.includes(fragment)) + 1;
// The line of `fragment` within function `fn`.
const linein = (fn, fragment) => {
  const range = functions(text).find((candidate) => candidate.name === fn);
  return lines.findIndex((line, index) => index + 1 >= range.first && index + 1 <= range.last && line.includes(fragment)) + 1;
};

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
const event = (kind, fragment, extra = {}) => ({ kind, line: lineof(fragment), holds: null, part: 0, subject: null, pointers: {}, ...extra });
// Each event carries every variable in scope, as the program reports it.
const made = { head: 100, term: 300 };
const walking = { head: 100, term: 300, at: 100 };
const events = [
  event('allocated', 'store->make(', { subject: { ...seven, next: null }, pointers: { term: 300 }, scope: made }),
  event('compared', 'head->expo < expo', { holds: false, part: 2, pointers: { head: 100 }, scope: made }),
  event('moved', 'node* at =', { pointers: { at: 100 }, scope: walking }),
  event('compared', 'at->next->expo > expo', { holds: false, part: 2, pointers: { at: 100 }, scope: walking }),
  event('linked', 'term->next = at->next', { subject: { ...seven, next: 200 }, pointers: { at: 100, term: 300 }, scope: walking }),
  event('linked', '  at->next = term;', { subject: { ...five, next: 300 }, pointers: { at: 100, term: 300 }, scope: walking }),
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
  assert.deepEqual(states[1].pointers, { head: 100, term: 300 }, 'the new node is term from the statement that makes it');
  assert.deepEqual(states[2].pointers, { head: 100, term: 300 }, 'at is drawn only from its declaration on');
});

test('a term linked in front of the head becomes the drawn list\'s head', () => {
  const head = [
    event('allocated', 'store->make(', { subject: { ...seven, expo: 9, next: null } }),
    event('compared', 'head->expo < expo', { holds: true, part: 2, pointers: { head: 100 } }),
    event('linked', 'term->next = head;', { subject: { ...seven, expo: 9, next: 100 }, pointers: { head: 100, term: 300 } }),
    event('returned', 'return term;', { subject: { ...seven, expo: 9, next: 100 }, pointers: { term: 300 } }),
  ];
  held.set(300, { ...seven, expo: 9 });
  try {
    // The program says it joined at the return (step 3), when the menu has it.
    const lanes = new Lanes({ one: Uint32Array.of(300, 100, 200), two: empty, sum: empty }, new Map([[300, 3]]), 'one');
    const states = statesof({ events: head, kind: 'insert', ranges });
    assert.deepEqual(listof(states[2], lanes), ['5x^3', '4x^1']);
    assert.deepEqual(listof(states[3], lanes), ['5x^3', '4x^1'], 'linked in front of the head, not yet in the list');
    assert.deepEqual(listof(states[4], lanes), ['7x^9', '5x^3', '4x^1']);
    assert.match(sentenceof(states[4], { kind: 'insert', lines, term, lanes, target: 'one' }), /insertnode returns term \(7x\^9\), the new node.*the menu stores it as the head of polynomial one/);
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

// Every condition the three functions test, and each part of an && or ||,
// with either outcome: the sentence names what was tested and what follows,
// and Predict asks there, its answer the program's outcome.
const decisions = [
  // fn, fragment of the line, part, holds, pointers, sentence, answer
  ['insertnode', 'term == nullptr', 0, true, { term: null }, /^term is null: no memory/, 'Out of memory'],
  ['insertnode', 'term == nullptr', 0, false, { term: 300 }, /^term is not null/, 'Made'],
  ['insertnode', 'head == nullptr ||', 1, true, { head: null }, /^head is null: the list is empty.*the right of the \|\| is not tested/, 'Empty'],
  ['insertnode', 'head == nullptr ||', 1, false, { head: 100 }, /^head is not null.*the right of the \|\| decides/, 'Has terms'],
  ['insertnode', 'head->expo < expo', 2, true, { head: 200 }, /exponent 1 is less than 2: the new term goes in front/, 'In front of the head'],
  ['insertnode', 'head->expo < expo', 2, false, { head: 100 }, /exponent 3 is not less than 2/, 'Behind the head'],
  ['insertnode', 'at->next != nullptr', 1, true, { at: 100 }, /^at->next is not null: a term follows 5x\^3/, 'A term follows'],
  ['insertnode', 'at->next != nullptr', 1, false, { at: 200 }, /^at->next is null: the walk stops at the last term, 4x\^1/, 'Stops at the last term'],
  ['insertnode', 'at->next->expo > expo', 2, false, { at: 100 }, /not greater than 2: the new term goes in right behind 5x\^3/, 'Stops here'],
  ['insertnode', 'if (from != nullptr) *from = term', 0, true, { from: 100 }, /^from is given/, 'Given'],
  ['polyadd', 'first == nullptr', 0, true, { first: null }, /^first is null: .*polynomial two itself/, 'Empty'],
  ['polyadd', 'second == nullptr', 0, false, { second: 200 }, /^second is not null/, 'Has terms'],
  ['polyadd', 'while (a != nullptr', 1, true, { a: 100 }, /^a is not null: polynomial one still has 5x\^3, so the right of the && decides/, 'A term left'],
  ['polyadd', 'while (a != nullptr', 1, false, { a: null }, /^a is null: polynomial one has run out, so the merge ends and b is not tested/, 'Run out'],
  ['polyadd', 'while (a != nullptr', 2, false, { b: null }, /^b is null: polynomial two has run out, so the merge ends\.$/, 'Run out'],
  ['polyadd', 'for (; b != nullptr', 0, true, { b: 200 }, /^b is not null: what is left of polynomial two, 4x\^1, goes into the sum as it is/, 'A term left'],
  ['polyadd', 'for (; a != nullptr', 0, false, { a: null }, /^a is null: nothing is left of polynomial one/, 'Run out'],
  ['polyadd', 'a->expo == b->expo', 0, false, { a: 100, b: 200 }, /^Exponents 3 and 1 differ/, 'Different'],
  ['polyadd', 'a->expo > b->expo', 0, true, { a: 100, b: 200 }, /a's term 5x\^3 goes into the sum/, "a's term"],
  ['traverse', 'head == nullptr', 0, true, { head: null }, /^head is null: the list is empty, and the listing says so/, 'Empty'],
  ['traverse', 'term != nullptr', 0, true, { term: 100 }, /^term is not null: 5x\^3 is written next/, 'A term left'],
  ['traverse', 'term != nullptr', 0, false, { term: null }, /^term is null: it has passed the last node, and the listing ends/, 'Run out'],
];

test('each condition tested, and each part of one, is a statement that says what decided and is asked about', () => {
  const lanes = new Lanes({ one: Uint32Array.of(100, 200), two: empty, sum: empty }, new Map(), 'one');
  for (const [fn, fragment, part, holds, pointers, sentence, answer] of decisions) {
    const line = linein(fn, fragment);
    assert.ok(line > 0, fragment);
    const state = { number: 3, fn, newterm: 300, pointers, event: { kind: 'compared', line, holds, part, subject: null, pointers } };
    const said = sentenceof(state, { kind: fn === 'polyadd' ? 'sum' : 'insert', lines, term, lanes, target: 'one' });
    assert.match(said, sentence, `${fragment} (${part}) ${holds}`);
    const asked = question(state, lines);
    assert.equal(asked?.answer, answer, `${fragment} (${part}) ${holds}`);
    assert.ok(asked.choices.includes(answer) && asked.choices.length === 2);
  }
  assert.equal(conditionof('  while (a != nullptr && b != nullptr) {', 2), 'b != nullptr');
  assert.equal(conditionof('  for (; b != nullptr; b = b->next) {'), 'b != nullptr');
  // Not a condition: nothing is asked.
  assert.equal(question({ fn: 'insertnode', event: event('moved', 'node* at =', { pointers: { at: 100 } }) }, lines), null);
});

test('a click answers where the walk goes: the node it moves on to, or the gap where it stops', () => {
  const lanes = new Lanes({ one: Uint32Array.of(100, 300, 200), two: empty, sum: empty }, new Map([[300, 5]]), 'one');
  const states = statesof({ events, kind: 'insert', ranges });
  assert.equal(question(states[2], lines).answer, 'Behind the head');
  assert.equal(question(states[4], lines).answer, 'Stops here');
  assert.equal(question(states[1], lines), null, 'not at an allocation');
  // The new term, 300, not in the list yet, is passed over.
  const click = (state) => answertargets(state, question(state, lines), lanes, 'one');
  assert.deepEqual(click(states[4]), { nodes: new Map([[200, 'Moves on']]), gaps: new Map([['after:100', 'Stops here']]) });
  assert.deepEqual(click(states[2]), {
    nodes: new Map(),
    gaps: new Map([['before:100', 'In front of the head'], ['after:100', 'Behind the head']]),
  });
  // At the last term, the only answer in the drawing is the gap behind it.
  const last = { number: 7, fn: 'insertnode', event: event('compared', 'at->next != nullptr', { holds: false, part: 1, pointers: { at: 200 } }) };
  assert.deepEqual(click(last), { nodes: new Map(), gaps: new Map([['after:200', 'Stops at the last term']]) });
  const add = { number: 3, fn: 'polyadd', event: event('compared', 'a->expo > b->expo', { holds: true, pointers: { a: 100, b: 200 } }) };
  assert.deepEqual(click(add).nodes, new Map([[100, "a's term"], [200, "b's term"]]));
});

// A sum that calls insertnode once, into the empty sum, then lists it.
test('a call and its return are statements, and a function\'s variables are drawn only while it runs', () => {
  const calls = [
    event('called', 'node* polyadd(', { pointers: { first: 100, second: 200, result: null }, scope: { first: 100, second: 200, result: null } }),
    event('moved', 'const node* a =', { pointers: { a: 100 }, scope: { first: 100, second: 200, result: null, from: null, a: 100 } }),
    event('calling', 'result = insertnode(result, a->coeff, a->expo', { coeff: '5', expo: 3, pointers: { result: null, a: 100 }, scope: { first: 100, second: 200, result: null, from: null, a: 100 } }),
    {
      ...event('called', 'termstore* store, node** from)', { coeff: '5', expo: 3, pointers: { head: null, from: null }, scope: { first: 100, second: 200, result: null, from: null, a: 100, head: null } }),
      line: lineof('node* insertnode('),
    },
    event('allocated', 'store->make(', { subject: { ...seven, next: null }, pointers: { term: 300 }, scope: { first: 100, second: 200, result: null, from: null, a: 100, head: null, term: 300 } }),
    event('compared', 'head == nullptr ||', { holds: true, part: 1, pointers: { head: null }, scope: { first: 100, second: 200, result: null, from: null, a: 100, head: null, term: 300 } }),
    event('returned', 'return term;', { subject: { ...seven, next: null }, pointers: { term: 300 }, scope: { first: 100, second: 200, result: null, from: 300, a: 100, head: null, term: 300 } }),
    event('added', 'result = insertnode(result, a->coeff, a->expo', { subject: { ...seven, next: null }, pointers: { result: 300, from: 300 }, scope: { first: 100, second: 200, result: 300, from: 300, a: 100 } }),
    event('returned', 'return result;', { subject: { ...seven, next: null }, pointers: { result: 300 }, scope: { first: 100, second: 200, result: 300, from: 300, a: 100 } }),
    event('called', 'void traverse(', { pointers: { head: 300 }, scope: { head: 300 } }),
    event('moved', 'const node* term = head', { pointers: { term: 300 }, scope: { head: 300, term: 300 } }),
  ];
  const states = statesof({ events: calls, kind: 'sum', ranges });
  const lanes = new Lanes({ one: Uint32Array.of(100), two: Uint32Array.of(200), sum: Uint32Array.of(300) }, new Map([[300, 7]]), 'sum');
  const said = (state) => sentenceof(state, { kind: 'sum', lines, term, lanes });
  assert.match(said(states[3]), /^polyadd calls insertnode with result and the term 5x\^3: result is null/);
  assert.match(said(states[4]), /^insertnode starts with coeff 5, expo 3 and head null/);
  assert.deepEqual(states[5].pointers, { first: 100, second: 200, result: null, from: null, a: 100, head: null, term: 300 });
  assert.match(said(states[7]), /^insertnode returns term \(7x\^2\), the new node.*polyadd stores it in result/);
  assert.deepEqual(listof(states[7], lanes, 'sum'), [], 'returned, not yet stored');
  // Back in polyadd: insertnode's head and term are gone; the sum has its head.
  assert.deepEqual(states[8].pointers, { first: 100, second: 200, result: 300, a: 100, from: 300 });
  assert.deepEqual(listof(states[8], lanes, 'sum'), ['7x^2']);
  assert.match(said(states[9]), /^polyadd returns result \(from 7x\^2\)/);
  // In traverse, only its own variables.
  assert.deepEqual(states[10].pointers, { head: 300 });
  assert.deepEqual(states[11].pointers, { head: 300, term: 300 });
  assert.match(said(states[11]), /^term starts at 7x\^2/);
});

test('the sum of an empty operand is that operand\'s own list once polyadd returns it, and while traverse walks it', () => {
  const shared = [
    event('called', 'node* polyadd(', { pointers: { first: 100, second: null, result: null } }),
    event('compared', 'second == nullptr', { holds: true, pointers: { second: null } }),
    event('returned', 'return first;', { subject: { ...five, next: null }, pointers: { first: 100 } }),
    event('called', 'void traverse(', { pointers: { head: 100 } }),
    { ...event('compared', 'head == nullptr', { holds: false, pointers: { head: 100 } }), line: linein('traverse', 'head == nullptr') },
  ];
  const states = statesof({ events: shared, kind: 'sum', ranges });
  const lanes = new Lanes({ one: Uint32Array.of(100), two: empty, sum: 'shared' }, new Map(), null);
  const sum = (state) => drawnstate(state, { lanes, term, kind: 'sum', last: false }).lists.sum;
  assert.deepEqual(sum(states[2]), []);
  for (const state of states.slice(3)) assert.equal(sum(state), 'shared', `statement ${state.number}`);
  assert.match(sentenceof(states[3], { kind: 'sum', lines, term, lanes }), /polyadd returns first \(from 5x\^3\): polynomial one's own nodes/);
});

test('a stretch works a state out from the nearest point it kept, and a stretch that follows another goes on from it', () => {
  const whole = statesof({ events, kind: 'insert', ranges });
  assert.deepEqual(statesof({ events, kind: 'insert', ranges, every: 2 }), whole);
  const front = new Stretch({ events: events.slice(0, 3), kind: 'insert', ranges });
  const back = statesof({ events: events.slice(3), first: 3, kind: 'insert', ranges, carry: front.carry });
  assert.deepEqual(back, whole.slice(4));
  // Each statement carries its own variables: nothing of what came before
  // is needed to draw them.
  const alone = statesof({ events: events.slice(3), first: 3, kind: 'insert', ranges });
  assert.deepEqual(alone.map((state) => state.pointers), whole.slice(4).map((state) => state.pointers));
  assert.equal(new Stretch({ events, kind: 'insert', ranges }).state(events.length + 1), null);
});

// `2 1 7 2` after 5x^3: a listing, then a term entered. The listing's Lanes
// hold the lists after the line, with 7x^2 joined after all its steps.
test('a term a later action of the line links in is drawn in no statement of the earlier one', () => {
  held.set(300, seven);
  const lanes = new Lanes({ one: Uint32Array.of(100, 300), two: empty, sum: empty }, new Map([[300, 0xffffffff]]), null);
  for (const number of [0, 3, 1000]) {
    assert.deepEqual(listof({ number, pointers: {}, newterm: null }, lanes), ['5x^3'], `statement ${number}`);
  }
  assert.equal(lanes.after('one', 100, 1000), null);
});
