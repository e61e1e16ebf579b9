// Turns the steps the program reported for one action (steps.js) into what
// the panel "How it works" shows at each of them: the line, the lists as
// they stand, where each pointer variable points, and a sentence. Nothing
// here decides a step: it only reads what the events say (a comparison's
// outcome, a pointer as the program moved it, when a term joined its list)
// and the lists as the program holds them after the action. No DOM here.
import { condensed } from './condensed.js';

// What one action written to the console was, read from its output: the
// menu's messages after a term went in, a listing, or a sum.
export function actionof(output) {
  // A sum writes insertnode's messages too, so it is told first.
  if (/Resultant Polymail After Addition/.test(output)) return 'sum';
  if (/ELEMENTS OF POLYNOMAIL/.test(output)) return 'list';
  if (/NODE IS ADDED|NODE is Added|OVERFLOW/.test(output)) return 'insert';
  return null;
}

// The three functions' places in polynomial.cpp: each from its first line
// to the closing brace in the first column.
export function functions(source) {
  const lines = source.split('\n');
  const found = [];
  lines.forEach((text, index) => {
    const name = text.match(/^\S.*?\b(insertnode|traverse|polyadd)\(/)?.[1];
    if (!name) return;
    let last = index;
    while (last < lines.length && !/^}/.test(lines[last])) last++;
    found.push({ name, first: index + 1, last: last + 1 });
  });
  return found;
}

export function functionat(ranges, line) {
  return ranges.find((range) => line >= range.first && line <= range.last)?.name ?? null;
}

const termtext = (term) => (term ? `${term.coeff}x^${term.expo}` : 'nothing');

// The part of the condition on line `text` that a comparison tested: all of
// it (`part` 0), or the left (1) or right (2) of its && or ||. For a `for`,
// the condition between its semicolons.
export function conditionof(text, part = 0) {
  const found = text.match(/\b(?:if|while) \((.*)\) |\bfor \([^;]*; ([^;]*);/);
  const condition = found ? (found[1] ?? found[2]) : '';
  if (part === 0) return condition;
  const split = condition.match(/^(.*) (?:&&|\|\|) (.*)$/);
  return split ? split[part === 1 ? 1 : 2] : condition;
}

// A note on each variable the first time it matters, by function.
const notes = {
  'insertnode:head': 'head is the first node of the list the term goes into; null for an empty list.',
  'insertnode:term': 'term is the new node: made first, linked into the list only once its place is found.',
  'insertnode:from':
    "from points at the caller's note of where its last insertion went: the walk starts there instead of at the head, and the function leaves a new note in it.",
  'insertnode:store':
    'store is the term store: nodes released earlier (an old sum) that make() hands out again before asking for new memory.',
  'polyadd:a': 'a walks along polynomial one and b along polynomial two; neither list is changed.',
  'polyadd:result': 'result is the sum built so far: each term goes in through insertnode.',
  'polyadd:from':
    "from remembers where the sum's last term went: the terms come in falling order, so the next one is never in front of it.",
  'traverse:term': 'term walks the list from the head to the end, writing one term at a time.',
};

// The lists as they stand at any statement of an action, at any size. Each
// list is read from the program's memory after the action (its terms in
// order); a list only grows, and a term keeps its place among the others
// once it is in, so a list at statement n is its terms after the action
// that had joined it by then. `joins` says when each term the action linked
// in joined (statement n is the state after the program's step n - 1; a
// term another action of the same line linked in later, never), and `grows`
// which list the action linked terms into, if any.
// `orders` is { one, two, sum }: each a Uint32Array of ids, or 'shared'.
export class Lanes {
  constructor(orders, joins, grows = null) {
    this.orders = orders;
    this.joins = joins ?? new Map();
    // For the list that grows, the statement from which each term stands
    // in it: 0 for those there before the action. The others stand as
    // they are all along.
    this.joinat = {};
    // Any list may hold a term a later action of the line linked in.
    const later = [...this.joins.values()].some((number) => number === 0xffffffff);
    for (const key of later ? ['one', 'two', 'sum'] : [grows]) {
      const order = orders[key];
      if (!order || order === 'shared') continue;
      const joinat = new Float64Array(order.length);
      order.forEach((id, at) => (joinat[at] = this.joins.has(id) ? this.joins.get(id) + 1 : 0));
      this.joinat[key] = joinat;
    }
    this.indexes = {};
  }

  // Whether term `id` is in a list at statement `number`.
  joined(id, number) {
    return !this.joins.has(id) || this.joins.get(id) + 1 <= number;
  }

  // The positions in list `key` of the terms that stand in it at statement
  // `number`, in order, each given to `visit(at)`.
  each(key, number, visit) {
    const order = this.orders[key];
    const joinat = this.joinat[key];
    for (let at = 0; at < order.length; at++) if (!joinat || joinat[at] <= number) visit(at);
  }

  // The term after `id` in list `key` at statement `number`, or null.
  after(key, id, number) {
    const order = this.orders[key];
    if (!order || order === 'shared') return null;
    if (!this.indexes[key]) this.indexes[key] = new Map(Array.from(order, (term, at) => [term, at]));
    const joinat = this.joinat[key];
    for (let at = (this.indexes[key].get(id) ?? order.length) + 1; at < order.length; at++) {
      if (!joinat || joinat[at] <= number) return order[at];
    }
    return null;
  }

  // The first term of list `key` at statement `number`, or null.
  head(key, number) {
    const order = this.orders[key];
    if (!order || order === 'shared') return null;
    const joinat = this.joinat[key];
    for (let at = 0; at < order.length; at++) if (!joinat || joinat[at] <= number) return order[at];
    return null;
  }

  // What to draw of list `key` at statement `number`: 'shared', or the
  // terms in order, condensed as every drawing of a list is (condensed.js)
  // around those in `named` (the ids pointers point at), each { id } or
  // { more } for the count of terms left out. A list the action does not
  // grow is not walked: its terms stand where they are.
  drawn(key, number, named) {
    const order = this.orders[key];
    if (order === 'shared') return 'shared';
    if (!this.joinat[key]) {
      if (!this.indexes[key]) this.indexes[key] = new Map(Array.from(order, (term, at) => [term, at]));
      const marks = [...named].map((id) => this.indexes[key].get(id));
      return condensed(order.length, marks).map((item) => (item.more ? { more: item.more } : { id: order[item.at] }));
    }
    // How many terms stand in the list, and where the named ones are.
    let count = 0;
    const marks = [];
    this.each(key, number, (at) => {
      if (named.has(order[at])) marks.push(count);
      count++;
    });
    const items = condensed(count, marks);
    // The positions kept, read off the terms standing, in one more walk.
    const ids = new Map();
    for (const item of items) if (!item.more) ids.set(item.at, null);
    let position = 0;
    this.each(key, number, (at) => {
      if (ids.has(position)) ids.set(position, order[at]);
      position++;
    });
    return items.map((item) => (item.more ? { more: item.more } : { id: ids.get(item.at) }));
  }
}

// What the statements of an action have left at some point: the functions
// running and their variables as the last statement reported them, the
// newest term made, and the notes already shown.
function beginning(carry) {
  return carry
    ? { pointers: { ...carry.pointers }, frames: carry.frames ?? [], fn: carry.fn, newterm: carry.newterm, noted: new Set(carry.noted) }
    : { pointers: {}, frames: [], fn: null, newterm: null, noted: new Set() };
}

// Moves `walk` over one event; returns the note the event brings, if any.
// Every event carries the functions running and each variable in scope, as
// the program holds them at that statement: nothing is kept from the
// statements before it.
function over(walk, event, ranges) {
  walk.fn = event.frames?.length ? event.frames.at(-1).fn : functionat(ranges, event.line);
  walk.frames = event.frames ?? [];
  walk.pointers = { ...(event.scope ?? {}) };
  if (event.kind === 'allocated') walk.newterm = event.subject?.id ?? null;
  const names = Object.keys(event.pointers);
  if (event.kind === 'allocated') names.push('store', 'term');
  if (event.kind === 'called' && walk.fn === 'insertnode') names.push('head');
  for (const name of names) {
    const key = `${walk.fn}:${name}`;
    if (notes[key] && !walk.noted.has(key)) {
      walk.noted.add(key);
      return notes[key];
    }
  }
  return null;
}

const opening = {
  list: 'Before the listing.',
  sum: 'Before the sum: polyadd is called with both polynomials.',
  insert: 'Before the insertion: insertnode is called with the new term.',
};

// A stretch of an action's statements, as the panel shows them: `events`
// are the program's steps from step number `first` on (an array, or Events
// of steps.js), and the stretch holds statements first + 1 to
// first + events.length (statement n is the state after step n - 1), and
// statement 0, before the action, when `first` is 0. `kind` is actionof's;
// `ranges` functions(source). `carry` is what the stretch before this one
// left (its `carry`), when this one follows it. A long action has millions
// of statements, so a state is worked out when it is asked for, from the
// nearest of the points kept every `every` events.
export class Stretch {
  constructor({ events, first = 0, kind, ranges, carry = null, every = 256 }) {
    this.eventat = Array.isArray(events) ? (index) => events[index] : (index) => events.get(index);
    this.first = first;
    this.kind = kind;
    this.ranges = ranges;
    this.every = every;
    this.lowest = first === 0 ? 0 : first + 1;
    this.highest = first + events.length;
    this.points = [];
    const walk = beginning(carry);
    for (let index = 0; index < events.length; index++) {
      if (index % every === 0) this.points.push(beginning(walk));
      over(walk, this.eventat(index), ranges);
    }
    this.carry = walk;
  }

  holds(number) {
    return number >= this.lowest && number <= this.highest;
  }

  // Statement `number`: { number, event, line, fn, note, pointers: { name:
  // id }, frames, newterm }, with `sentence` for statement 0; or null when
  // not held. `pointers` and `frames` are the event's scope and frames.
  state(number) {
    if (!this.holds(number)) return null;
    if (number === 0 && this.first === 0) {
      return { number, event: null, line: null, fn: null, sentence: opening[this.kind] ?? opening.insert, note: null, pointers: {}, frames: [], newterm: null };
    }
    const index = number - this.first - 1;
    const point = Math.floor(index / this.every);
    const walk = beginning(this.points[point]);
    let note = null;
    let event = null;
    for (let at = point * this.every; at <= index; at++) {
      event = this.eventat(at);
      note = over(walk, event, this.ranges);
    }
    return { number, event, line: event.line, fn: walk.fn, note, pointers: walk.pointers, frames: walk.frames, newterm: walk.newterm };
  }
}

// The sentence that says what state's step did and why. `lines` are the
// source's lines, `term(id)` a term as the program holds it, `lanes` a
// Lanes, `target` the list an insertion goes into (grownlist).
export function sentenceof(state, { kind, lines, term, lanes, target = null }) {
  const { event, number, fn, newterm } = state;
  if (!event) return state.sentence ?? '';
  const get = (id) => (id ? term(id) : null);
  const lane = kind === 'sum' ? 'sum' : target;
  const text = lines[event.line - 1] ?? '';
  let sentence = '';
  const newexpo = get(newterm)?.expo;
  switch (event.kind) {
    case 'allocated':
      sentence = event.subject
        ? `A new node is made for ${termtext(event.subject)}; it is not in any list yet.`
        : 'No memory was left for a new node.';
      break;
    case 'nomemory':
      sentence = 'With no node to link, OVERFLOW is written, and the list is left as it was.';
      break;
    case 'compared':
      sentence = decision(event, { fn, text, get, newexpo, lanes, lane, number });
      break;
    case 'calling': {
      const result = get(event.pointers.result);
      sentence = `polyadd calls insertnode with result and the term ${event.coeff}x^${event.expo}: ${result ? `the sum so far starts at ${termtext(result)}` : 'result is null, the sum is still empty'}.`;
      break;
    }
    case 'called':
      if (fn === 'insertnode') {
        const head = get(event.pointers.head);
        sentence = `insertnode starts with coeff ${event.coeff}, expo ${event.expo} and head ${head ? `at ${termtext(head)}` : 'null: the list is empty'}.`;
      } else if (fn === 'polyadd') {
        sentence = 'polyadd starts: first is polynomial one\'s head, second polynomial two\'s, and result is null.';
      } else {
        const head = get(event.pointers.head);
        sentence = `traverse starts with head ${head ? `at ${termtext(head)}` : 'null'}.`;
      }
      break;
    case 'returned':
      sentence = returning(event, { fn, kind, target, get });
      break;
    case 'moved': {
      const [name, id] = Object.entries(event.pointers)[0] ?? ['?', null];
      // A declaration gives a variable its first value; a `for` sets its own.
      const declared = new RegExp(`\\*\\s*${name} = `).test(text);
      if (declared) sentence = id ? `${name} starts at ${termtext(get(id))}.` : `${name} starts null: nothing to point at yet.`;
      else sentence = id ? `${name} now points at ${termtext(get(id))}.` : `${name} is null: it has passed the last node.`;
      break;
    }
    case 'linked': {
      const subject = event.subject;
      sentence = `${termtext(subject)}'s next now points at ${subject.next ? termtext(get(subject.next)) : 'nothing: it ends the list'}.`;
      break;
    }
    case 'placed':
      sentence = event.pointers.from
        ? `from now holds ${termtext(get(event.pointers.from))}: the next insertion may start its walk there.`
        : 'The term is in place.';
      break;
    case 'added':
      sentence = `result now holds what insertnode returned: the sum so far starts at ${termtext(event.subject)}.`;
      break;
    case 'listed':
      sentence = event.subject ? `${termtext(event.subject)} is written to the listing.` : 'The list is empty: the listing says so.';
      break;
    default:
      sentence = `${event.kind}.`;
  }
  return sentence;
}

// What a comparison found, naming the part of its condition that decided.
function decision(event, { fn, text, get, newexpo, lanes, lane, number }) {
  const tested = conditionof(text, event.part);
  const holds = event.holds;
  const at = get(event.pointers.at);
  const a = get(event.pointers.a);
  const b = get(event.pointers.b);
  const term = get(event.pointers.term);
  const operand = (name, list) =>
    event.part === 0
      ? holds
        ? `${name} is not null: what is left of polynomial ${list}, ${termtext(get(event.pointers[name]))}, goes into the sum as it is.`
        : `${name} is null: nothing is left of polynomial ${list}.`
      : holds
        ? `${name} is not null: polynomial ${list} still has ${termtext(get(event.pointers[name]))}${event.part === 1 ? ', so the right of the && decides' : ', so both have terms and their exponents are compared'}.`
        : `${name} is null: polynomial ${list} has run out, so the merge ends${event.part === 1 ? ' and b is not tested' : ''}.`;
  switch (`${fn}:${tested}`) {
    case 'insertnode:term == nullptr':
      return holds ? 'term is null: no memory was left for a node, so the insertion gives up.' : 'term is not null: the node was made.';
    case 'insertnode:head == nullptr':
      return holds
        ? 'head is null: the list is empty, so the new term becomes its only node (the right of the || is not tested).'
        : 'head is not null: the list has terms, so the right of the || decides.';
    case 'insertnode:head->expo < expo': {
      const head = get(event.pointers.head) ?? get(lane ? lanes.head(lane, number - 1) : null);
      return holds
        ? `The head's exponent ${head?.expo ?? '?'} is less than ${newexpo}: the new term goes in front of the head.`
        : `The head's exponent ${head?.expo ?? '?'} is not less than ${newexpo}: the new term goes somewhere behind the head.`;
    }
    case 'insertnode:at->next != nullptr':
      return holds
        ? `at->next is not null: a term follows ${termtext(at)}, so its exponent decides.`
        : `at->next is null: the walk stops at the last term, ${termtext(at)}, and the new term goes in at the end.`;
    case 'insertnode:at->next->expo > expo': {
      const after = get(lane ? lanes.after(lane, event.pointers.at, number - 1) : null);
      return holds
        ? `Exponent ${after?.expo} is greater than ${newexpo}: the cursor moves on to ${termtext(after)}.`
        : `Exponent ${after?.expo} is not greater than ${newexpo}: the new term goes in right behind ${termtext(at)}.`;
    }
    case 'insertnode:from != nullptr':
      return holds ? "from is given: the caller's note of where this insertion went is updated." : 'from is null: there is no note to update.';
    case 'polyadd:first == nullptr':
      return holds
        ? 'first is null: polynomial one is empty, so the sum is polynomial two itself, its own nodes.'
        : 'first is not null: polynomial one has terms.';
    case 'polyadd:second == nullptr':
      return holds
        ? 'second is null: polynomial two is empty, so the sum is polynomial one itself, its own nodes.'
        : 'second is not null: polynomial two has terms too, so they are merged.';
    case 'polyadd:a != nullptr':
      return operand('a', 'one');
    case 'polyadd:b != nullptr':
      return operand('b', 'two');
    case 'polyadd:a->expo == b->expo':
      return holds
        ? `Both exponents are ${a?.expo}: one term with the coefficients added, ${a?.coeff} + ${b?.coeff}, goes into the sum.`
        : `Exponents ${a?.expo} and ${b?.expo} differ, so the greater goes in first.`;
    case 'polyadd:a->expo > b->expo':
      return holds
        ? `Exponent ${a?.expo} is greater than ${b?.expo}: a's term ${termtext(a)} goes into the sum.`
        : `Exponent ${a?.expo} is less than ${b?.expo}: b's term ${termtext(b)} goes into the sum.`;
    case 'traverse:head == nullptr':
      return holds ? 'head is null: the list is empty, and the listing says so.' : 'head is not null: the list has terms to write.';
    case 'traverse:term != nullptr':
      return holds ? `term is not null: ${termtext(term)} is written next.` : 'term is null: it has passed the last node, and the listing ends.';
    default:
      return `${tested} is ${holds ? 'true' : 'false'}.`;
  }
}

// What a return hands back, and the caller's variable that receives it.
function returning(event, { fn, kind, target, get }) {
  const [name] = Object.keys(event.pointers);
  const value = event.subject ? termtext(event.subject) : 'null';
  if (fn === 'insertnode') {
    const joins = name === 'term' ? ', the new node, which heads the list from now on' : ', the list\'s head as it was';
    if (kind === 'sum') return `insertnode returns ${name} (${value})${joins}; polyadd stores it in result.`;
    const list = { one: 'polynomial one', two: 'polynomial two' }[target] ?? 'its polynomial';
    return `insertnode returns ${name} (${value})${joins}; the menu stores it as the head of ${list}.`;
  }
  if (fn === 'polyadd') {
    const own = { first: ': polynomial one\'s own nodes', second: ': polynomial two\'s own nodes' }[name] ?? '';
    return `polyadd returns ${name} (${event.subject ? `from ${value}` : 'null'})${own}; the menu keeps it as the sum and lists it.`;
  }
  return `${fn} returns.`;
}

// The lists at a state, to draw: { lists: { key: 'shared' | [item] }, loose }
// with each item { node } (as `term` gives it) or { more }, and `loose` the
// new term made and not yet linked in, if any. The sum of an empty operand
// is that operand's own list once polyadd returns it, and while traverse
// walks it; `last` says whether this is the action's last statement.
export function drawnstate(state, { lanes, term, kind, last }) {
  const named = new Set(Object.values(state.pointers).filter(Boolean));
  const lists = {};
  for (const key of ['one', 'two', 'sum']) {
    let items = lanes.drawn(key, state.number, named);
    const returned = state.fn === 'traverse' || (state.fn === 'polyadd' && state.event?.kind === 'returned');
    if (items === 'shared' && key === 'sum' && kind === 'sum' && !last && !returned) items = [];
    lists[key] = items === 'shared' ? items : items.map((item) => (item.id ? { node: term(item.id) } : item));
  }
  const loose = state.newterm && !lanes.joined(state.newterm, state.number) ? [{ node: term(state.newterm) }] : [];
  return { lists, loose };
}

// Where an insertion goes: the list the caller grows, read from the
// program's views before and after the action.
export function grownlist(before, after) {
  for (const key of ['one', 'two']) {
    if (after && after[key].length !== before[key].length) return key;
  }
  return null;
}
