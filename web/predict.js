// What Predict asks before a statement that decides the way, and where a
// click in the drawing answers it. The answer is the program's own outcome
// of the comparison it reported; nothing here decides a step. No DOM here.

import { conditionof } from './howitworks.js';

// Two choices, the first when the condition holds.
const asks = {
  'insertnode:term == nullptr': ['Was a node made, or did memory run out (term is null)?', 'Out of memory', 'Made'],
  'insertnode:head == nullptr': ['Is the list empty (head is null)?', 'Empty', 'Has terms'],
  'insertnode:head->expo < expo': ["The new term's exponent is compared with the head's: where does it go?", 'In front of the head', 'Behind the head'],
  'insertnode:at->next != nullptr': ['Does a term follow at, or does the walk stop at the last term?', 'A term follows', 'Stops at the last term'],
  'insertnode:at->next->expo > expo': ["The walk compares the next exponent with the new term's: does the cursor move on, or does the new term go in here?", 'Moves on', 'Stops here'],
  'insertnode:from != nullptr': ['Was insertnode given a note of where to start (from)?', 'Given', 'Not given'],
  'polyadd:first == nullptr': ['Is polynomial one empty (first is null)?', 'Empty', 'Has terms'],
  'polyadd:second == nullptr': ['Is polynomial two empty (second is null)?', 'Empty', 'Has terms'],
  'polyadd:a != nullptr': ['Has polynomial one a term left (a is not null)?', 'A term left', 'Run out'],
  'polyadd:b != nullptr': ['Has polynomial two a term left (b is not null)?', 'A term left', 'Run out'],
  'polyadd:a->expo == b->expo': ["Are a's and b's exponents equal?", 'Equal', 'Different'],
  'polyadd:a->expo > b->expo': ['a and b are compared: which term goes into the sum next?', "a's term", "b's term"],
  'traverse:head == nullptr': ['Is the list empty (head is null)?', 'Empty', 'Has terms'],
  'traverse:term != nullptr': ['Is there a term left to write (term is not null)?', 'A term left', 'Run out'],
};

// The question Predict asks before `state` when its step decides the way,
// at every condition and every part of one the program tests:
// { prompt, choices, answer }, the answer read from the program's own
// outcome of that test; or null. `lines` are polynomial.cpp's.
export function question(state, lines) {
  const event = state?.event;
  if (event?.kind !== 'compared') return null;
  const ask = asks[`${state.fn}:${conditionof(lines[event.line - 1] ?? '', event.part)}`];
  if (!ask) return null;
  const [prompt, yes, no] = ask;
  return { prompt, choices: [yes, no], answer: event.holds ? yes : no };
}

// Where a click in the drawing answers `asked`, the question before
// `state`: the node the cursor would move on to, or the gap behind it where
// the new term would stop; the gap in front of the head, or behind it; a's
// node or b's. `lanes` (howitworks.js's Lanes) are the lists, `lane` the
// one the action walks. Returns { nodes: Map(id, choice), gaps:
// Map('before:ID' or 'after:ID', choice) }.
export function answertargets(state, asked, lanes, lane) {
  const nodes = new Map();
  const gaps = new Map();
  const { event, number } = state;
  if (asked.choices.includes('Moves on') || asked.choices.includes('A term follows')) {
    const [follows, stops] = asked.choices;
    const next = lanes.after(lane, event.pointers.at, number - 1);
    if (next) nodes.set(next, follows);
    gaps.set(`after:${event.pointers.at}`, stops);
  } else if (asked.choices.includes('In front of the head')) {
    const head = lanes.head(lane, number - 1);
    if (head) {
      gaps.set(`before:${head}`, 'In front of the head');
      gaps.set(`after:${head}`, 'Behind the head');
    }
  } else if (asked.choices.includes("a's term")) {
    nodes.set(event.pointers.a, "a's term");
    nodes.set(event.pointers.b, "b's term");
  }
  return { nodes, gaps };
}
