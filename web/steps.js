// The program's own steps inside insertnode, polyadd and traverse, as it
// recorded them while it ran one action (src/stepreport-web.cpp). Nothing
// here computes a step: it only reads what the program wrote into its memory.

// As src/stepreport.hpp numbers and names them.
export const kinds = ['compared', 'moved', 'allocated', 'nomemory', 'linked', 'placed', 'added', 'listed', 'calling', 'called', 'returned'];
export const pointernames = ['first', 'second', 'result', 'a', 'b', 'head', 'at', 'term', 'from'];

// The layout of one stepevent in the program's memory (32-bit WebAssembly).
export const eventsize = 88;

// The functions that may be running, bottom to top, by their bits in the
// event's frames, each with its variables in the order the code declares
// them: a pointer variable by its slot in the event (slot 9 is polyadd's own
// `from`, slot 8 insertnode's, which points at its caller's variable);
// `coeff` and `expo` are insertnode's numbers (slot 10 says they are in scope).
const functions = [
  { bit: 1, fn: 'polyadd', variables: [['first', 0], ['second', 1], ['result', 2], ['from', 9], ['a', 3], ['b', 4]] },
  { bit: 2, fn: 'insertnode', variables: [['head', 5], ['coeff', 10], ['expo', 10], ['from', 8], ['term', 7], ['at', 6]] },
  { bit: 4, fn: 'traverse', variables: [['head', 5], ['term', 7]] },
];

// One event of `view` (a DataView over events), as
// { kind, line, holds, part, coeff, expo, subject, pointers, frames, scope }:
// `line` is the
// line of src/polynomial.cpp that made the step; `holds` the outcome of a
// comparison (null for other steps), `part` the part of the line's condition
// it tested (1 the left of its && or ||, 2 the right, 0 all of it); `coeff`
// and `expo` the subject's, or the term a call passes; `subject` the term the statement acts on, as
// { id, coeff, expo, next }, or null; `pointers` the pointer variables the
// statement names, by their names in the code, each the id of the term it
// points at or null. `frames` are the functions running, bottom to top, as
// { fn, variables: [{ name, id } | { name, value } | { name, refers }] }:
// each variable in scope at this statement, a pointer by the id it points
// at (null for none), a number by its value, and insertnode's `from` by the
// caller's variable it points at (`refers`: polyadd's from, or the menu's
// note of its last insertion). `scope` is every pointer to a node in scope,
// by name, for the drawing. Ids are the terms' addresses, as in the
// program's view of its lists; coefficients are decimal strings, as a 64-bit
// value may not fit a JavaScript number.
function decodeat(view, index) {
  const at = index * eventsize;
  const kind = kinds[view.getUint8(at + 22)] ?? `unknown ${view.getUint8(at + 22)}`;
  const id = view.getUint32(at + 8, true);
  const given = view.getUint16(at + 24, true);
  const running = view.getUint8(at + 27);
  const inscope = view.getUint16(at + 68, true);
  const slotvalue = (slot) => view.getUint32(at + 28 + 4 * slot, true) || null;
  // polyadd's own `from` is named as such while polyadd runs on top.
  const inpolyadd = (running & 3) === 1;
  const pointers = {};
  pointernames.forEach((name, i) => {
    if (given & (1 << i)) pointers[name] = slotvalue(i === 8 && inpolyadd ? 9 : i);
  });
  const frames = [];
  const scope = {};
  for (const { bit, fn, variables } of functions) {
    if (!(running & bit)) continue;
    const shown = [];
    for (const [name, slot] of variables) {
      if (!(inscope & (1 << slot))) continue;
      if (slot === 10) {
        shown.push({ name, value: name === 'coeff' ? view.getBigInt64(at + 72, true).toString() : view.getInt32(at + 80, true) });
      } else if (slot === 8) {
        shown.push({ name, refers: running & 1 ? "polyadd's from" : "the menu's last" });
      } else {
        shown.push({ name, id: slotvalue(slot) });
        scope[name] = slotvalue(slot);
      }
    }
    frames.push({ fn, variables: shown });
  }
  return {
    kind,
    line: view.getUint16(at + 20, true),
    holds: kind === 'compared' ? view.getUint8(at + 23) === 1 : null,
    part: view.getUint8(at + 26),
    coeff: view.getBigInt64(at, true).toString(),
    expo: view.getInt32(at + 16, true),
    subject: id
      ? { id, coeff: view.getBigInt64(at, true).toString(), expo: view.getInt32(at + 16, true), next: view.getUint32(at + 12, true) || null }
      : null,
    pointers,
    frames,
    scope,
  };
}

// Reads `count` events at `address` of the program's memory (an ArrayBuffer).
export function decode(memory, address, count) {
  const view = new DataView(memory, address, count * eventsize);
  return Array.from({ length: count }, (_, index) => decodeat(view, index));
}

// Events copied out of the program's memory, each decoded when asked for:
// a long action's stretch holds 65,536 of them. `get(index)` decodes one.
export class Events {
  constructor(bytes) {
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    this.length = bytes.byteLength / eventsize;
  }

  get(index) {
    return decodeat(this.view, index);
  }
}

// The steps kept in the program's ring of the last ones, from `from` to
// `total` - 1, copied out in order: step n of the action is at n % capacity.
function copylatest(memory, address, capacity, from, total) {
  const bytes = new Uint8Array((total - from) * eventsize);
  for (let number = from, at = 0; number < total; ) {
    const slot = number % capacity;
    const count = Math.min(total - number, capacity - slot);
    bytes.set(new Uint8Array(memory, address + slot * eventsize, count * eventsize), at);
    at += count * eventsize;
    number += count;
  }
  return new Events(bytes);
}

// Where each term the action linked into a list joined it: a Map from the
// term's id to the number of the step that linked it.
function decodejoins(memory, address, count) {
  if (count === 0) return new Map();
  const words = new Uint32Array(memory, address, count * 2);
  const joins = new Map();
  for (let at = 0; at < words.length; at += 2) joins.set(words[at + 1], words[at]);
  return joins;
}

// Runs the next action of `run` (a Run of program.js, started) with its steps
// recorded: `act` is what makes the action happen, such as () => run.feed('5').
// The program keeps a fixed number of steps (`capacity`), from step number
// `first` of the action on, and counts the rest; it keeps the last
// `capacity` steps besides, and where each term joined its list. So one run
// gives the beginning and the end of a long action, and any other stretch is
// had by running it again from the same state with another `first`.
// `action` is which of the actions the line answers (0 the first) is recorded.
// Resolves to { events, first, latest, latestfirst, total, capacity, joins }:
// `events` (Events) from step `first` on, `latest` (Events) from step
// `latestfirst` to the last, `total` every step of the action, kept or not.
export async function recordsteps(run, act, { first = 0, action = 0 } = {}) {
  const program = run.module;
  if (program._polyadd_steps_size() !== eventsize) {
    throw new Error(`the program's steps are ${program._polyadd_steps_size()} bytes, not ${eventsize}`);
  }
  if (!program._polyadd_steps_start(first, action)) throw new Error('no memory to record the steps in');
  try {
    await act();
    const memory = program.HEAPU8.buffer;
    const count = program._polyadd_steps_count();
    const address = program._polyadd_steps_events();
    const events = new Events(new Uint8Array(memory, address, count * eventsize).slice());
    const total = program._polyadd_steps_total();
    const capacity = program._polyadd_steps_capacity();
    // The last steps, unless the stretch asked for already ends the action.
    const latestfirst = Math.max(first + count, total - capacity);
    const latest = copylatest(memory, program._polyadd_steps_latest(), capacity, latestfirst, total);
    // Null when the program had no memory to keep them all.
    const joins = program._polyadd_steps_joinslost()
      ? null
      : decodejoins(memory, program._polyadd_steps_joins(), program._polyadd_steps_joincount());
    return { events, first, latest, latestfirst, total, capacity, joins };
  } finally {
    program._polyadd_steps_stop();
  }
}

// A term as it stands in the program's memory, by its id (its address), as
// src/polynomial.hpp lays out a `node` in 32-bit WebAssembly.
export function readterm(memory, id) {
  const view = new DataView(memory, id, 16);
  return { id, coeff: view.getBigInt64(0, true).toString(), expo: view.getInt32(8, true), next: view.getUint32(12, true) || null };
}

// The ids of the list from `head` on, as it stands in the program's memory.
export function readlist(memory, head) {
  const words = new Uint32Array(memory);
  const ids = [];
  for (let id = head; id; id = words[(id + 12) >>> 2]) ids.push(id);
  return Uint32Array.from(ids);
}
