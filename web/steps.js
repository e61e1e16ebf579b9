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

// Runs the next action of `run` (a Run of program.js, started) with its steps
// recorded: `act` is what makes the action happen, such as () => run.feed('5').
// The program keeps a fixed number of steps (`capacity`), from step number
// `first` of the action on, and counts the rest, so any stretch of a long
// action is had by running it again from the same state with another
// `first`. Resolves to { events, first, total, capacity }: `total` counts
// every step of the action, kept or not.
export async function recordsteps(run, act, { first = 0 } = {}) {
  const program = run.module;
  if (program._polyadd_steps_size() !== eventsize) {
    throw new Error(`the program's steps are ${program._polyadd_steps_size()} bytes, not ${eventsize}`);
  }
  if (!program._polyadd_steps_start(first)) throw new Error('no memory to record the steps in');
  try {
    await act();
    const count = program._polyadd_steps_count();
    const events = decode(program.HEAPU8.buffer, program._polyadd_steps_events(), count);
    return { events, first, total: program._polyadd_steps_total(), capacity: program._polyadd_steps_capacity() };
  } finally {
    program._polyadd_steps_stop();
  }
}
