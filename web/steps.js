// The program's own steps inside insertnode, polyadd and traverse, as it
// recorded them while it ran one action (src/stepreport-web.cpp). Nothing
// here computes a step: it only reads what the program wrote into its memory.

// As src/stepreport.hpp numbers and names them.
export const kinds = ['compared', 'moved', 'allocated', 'nomemory', 'linked', 'placed', 'added', 'listed', 'calling', 'called', 'returned'];
export const pointernames = ['first', 'second', 'result', 'a', 'b', 'head', 'at', 'term', 'from'];

// The layout of one stepevent in the program's memory (32-bit WebAssembly).
export const eventsize = 64;

// One event of `view` (a DataView over events), as
// { kind, line, holds, part, coeff, expo, subject, pointers }: `line` is the
// line of src/polynomial.cpp that made the step; `holds` the outcome of a
// comparison (null for other steps), `part` the part of the line's condition
// it tested (1 the left of its && or ||, 2 the right, 0 all of it); `coeff`
// and `expo` the subject's, or the term a call passes; `subject` the term the statement acts on, as
// { id, coeff, expo, next }, or null; `pointers` the pointer variables the
// statement names, by their names in the code, each the id of the term it
// points at or null. Ids are the terms' addresses, as in the program's view of
// its lists; coefficients are decimal strings, as a 64-bit value may not fit
// a JavaScript number.
function decodeat(view, index) {
  const at = index * eventsize;
  const kind = kinds[view.getUint8(at + 22)] ?? `unknown ${view.getUint8(at + 22)}`;
  const id = view.getUint32(at + 8, true);
  const given = view.getUint16(at + 24, true);
  const pointers = {};
  pointernames.forEach((name, i) => {
    if (given & (1 << i)) pointers[name] = view.getUint32(at + 28 + 4 * i, true) || null;
  });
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
