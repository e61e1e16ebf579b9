// The program's own steps inside insertnode, polyadd and traverse, as it
// recorded them while it ran one action (src/stepreport-web.cpp). Nothing
// here computes a step: it only reads what the program wrote into its memory.

// As src/stepreport.hpp numbers and names them.
export const kinds = ['compared', 'moved', 'allocated', 'nomemory', 'linked', 'placed', 'added', 'listed'];
export const pointernames = ['first', 'second', 'result', 'a', 'b', 'head', 'at', 'term', 'from'];

// The layout of one stepevent in the program's memory (32-bit WebAssembly).
export const eventsize = 64;

// Reads `count` events at `address` of the program's memory (an ArrayBuffer).
// Each is { kind, line, holds, subject, pointers }: `line` is the line of
// src/polynomial.cpp that made the step; `holds` the outcome of a comparison
// (null for other steps); `subject` the term the statement acts on, as
// { id, coeff, expo, next }, or null; `pointers` the pointer variables the
// statement names, by their names in the code, each the id of the term it
// points at or null. Ids are the terms' addresses, as in the program's view of
// its lists; coefficients are decimal strings, as a 64-bit value may not fit
// a JavaScript number.
export function decode(memory, address, count) {
  const view = new DataView(memory, address, count * eventsize);
  const events = [];
  for (let at = 0; at < count * eventsize; at += eventsize) {
    const kind = kinds[view.getUint8(at + 22)] ?? `unknown ${view.getUint8(at + 22)}`;
    const id = view.getUint32(at + 8, true);
    const given = view.getUint16(at + 24, true);
    const pointers = {};
    pointernames.forEach((name, i) => {
      if (given & (1 << i)) pointers[name] = view.getUint32(at + 28 + 4 * i, true) || null;
    });
    events.push({
      kind,
      line: view.getUint16(at + 20, true),
      holds: kind === 'compared' ? view.getUint8(at + 23) === 1 : null,
      subject: id
        ? {
            id,
            coeff: view.getBigInt64(at, true).toString(),
            expo: view.getInt32(at + 16, true),
            next: view.getUint32(at + 12, true) || null,
          }
        : null,
      pointers,
    });
  }
  return events;
}

// The steps kept in the program's ring of the last ones: step n of the
// action is at n % capacity. Resolves to those from `from` to `total` - 1.
function decodelatest(memory, address, capacity, from, total) {
  const events = [];
  for (let number = from; number < total; ) {
    const at = number % capacity;
    const count = Math.min(total - number, capacity - at);
    events.push(...decode(memory, address + at * eventsize, count));
    number += count;
  }
  return events;
}

// Where each term the action linked into a list joined it: a Map from the
// term's id to the number of the step that linked it. Null when the program
// had no memory to keep them.
function decodejoins(memory, address, count) {
  if (!address) return null;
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
// Resolves to { events, first, latest, latestfirst, total, capacity, joins }:
// `events` from step `first` on, `latest` from step `latestfirst` to the
// last, `total` every step of the action, kept or not.
export async function recordsteps(run, act, { first = 0 } = {}) {
  const program = run.module;
  if (program._polyadd_steps_size() !== eventsize) {
    throw new Error(`the program's steps are ${program._polyadd_steps_size()} bytes, not ${eventsize}`);
  }
  if (!program._polyadd_steps_start(first)) throw new Error('no memory to record the steps in');
  try {
    await act();
    const memory = program.HEAPU8.buffer;
    const count = program._polyadd_steps_count();
    const events = decode(memory, program._polyadd_steps_events(), count);
    const total = program._polyadd_steps_total();
    const capacity = program._polyadd_steps_capacity();
    // The last steps, unless the stretch asked for already ends the action.
    const latestfirst = Math.max(first + count, total - capacity);
    const latest = decodelatest(memory, program._polyadd_steps_latest(), capacity, latestfirst, total);
    const joins = decodejoins(memory, program._polyadd_steps_joins(), program._polyadd_steps_joincount());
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
