// Playing one action of a session again with the program reporting its
// steps (steps.js), in a run of its own: what the panel "How it works"
// shows of the action. No DOM here.
import { Run } from './program.js';
import { readlist, readterm, recordsteps } from './steps.js';
import { Lanes, Stretch, functions, grownlist } from './howitworks.js';

let source = null;
async function loadsource() {
  if (!source) {
    const response = await fetch('polynomial.cpp');
    if (!response.ok) throw new Error(`polynomial.cpp: HTTP ${response.status}`);
    const text = await response.text();
    source = { lines: text.split('\n'), ranges: functions(text) };
  }
  return source;
}

// Plays step `step` of `entries` again in a run of its own, with the
// steps recorded from step number `first` of the action on: the line's
// action numbered `part` (0 the first), when it answers several. The run is
// brought to the step before at once, as a file piped in would be, since
// nothing of what it writes on the way is shown. Resolves to what the panel
// shows of the action: its states from `first` on and its last states, the
// lists (Lanes) and the terms as the program holds them.
export async function replay(compiled, entries, step, kind, first = 0, part = 0) {
  const { lines, ranges } = await loadsource();
  const run = new Run(compiled);
  await run.start();
  await run.feedquietly(entries.slice(0, step - 1));
  const before = run.view();
  const recorded = await recordsteps(run, () => run.feed(entries[step - 1]), { first, action: part });
  const after = run.view();
  if (!before || !after) throw new Error(`the program ended at step ${step}`);
  const memory = run.module.HEAPU8.buffer;
  const terms = new Map();
  const term = (id) => {
    if (!terms.has(id)) terms.set(id, readterm(memory, id));
    return terms.get(id);
  };
  const orders = {};
  for (const key of ['one', 'two', 'sum']) {
    const list = after[key];
    orders[key] = list.shares ? 'shared' : list.length === 0 ? new Uint32Array(0) : readlist(memory, list.terms[0][1]);
  }
  // The term an insertion linked in, at one of its own steps (a later
  // action's join after them all), and the list it went into.
  const ownjoins = recorded.joins ? [...recorded.joins].filter(([, number]) => number < recorded.total) : [];
  const made = kind === 'insert' && ownjoins.length === 1 ? ownjoins[0][0] : null;
  const grown = made ? ['one', 'two'].find((key) => orders[key] !== 'shared' && orders[key].includes(made)) : null;
  const target = kind === 'insert' ? (grown ?? grownlist(before, after)) : null;
  const lanes = new Lanes(orders, recorded.joins, kind === 'sum' ? 'sum' : target);
  // A stretch that does not begin the action knows only what its own steps
  // report; an insertion's new term, the one term that joins a list, it is
  // told of, as every statement after the first has it.
  const seed = made ? { pointers: { term: made }, fn: null, newterm: made, noted: new Set() } : null;
  const stretch = new Stretch({ kind, ranges, events: recorded.events, first, carry: first > 0 ? seed : null });
  const stretches = [stretch];
  if (recorded.latest.length) {
    const follows = recorded.latestfirst === first + recorded.events.length;
    stretches.push(new Stretch({ kind, ranges, events: recorded.latest, first: recorded.latestfirst, carry: follows ? stretch.carry : seed }));
  }
  return { stretches, lines, ranges, lanes, term, target, total: recorded.total, capacity: recorded.capacity, joinsknown: recorded.joins !== null };
}
