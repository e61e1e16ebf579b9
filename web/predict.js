// What Predict asks before a statement that decides the way, and where a
// click in the drawing answers it. The answer is the program's own outcome
// of the comparison it reported; nothing here decides a step. No DOM here.

// The question Predict asks before `state` when its step decides the way:
// { prompt, choices, answer }, the answer read from the program's own
// outcome of that comparison (and, for a sum, of the one after it, `next`);
// or null.
export function question(state, next, lines) {
  const event = state?.event;
  if (event?.kind !== 'compared') return null;
  if (state.fn === 'insertnode') {
    if ('at' in event.pointers) {
      return {
        prompt: 'The walk compares the next exponent with the new term\'s: does the cursor move on, or does the new term go in here?',
        choices: ['Moves on', 'Stops here'],
        answer: event.holds ? 'Moves on' : 'Stops here',
      };
    }
    return {
      prompt: "The new term's exponent is compared with the head's: where does it go?",
      choices: ['In front of the head', 'Behind the head'],
      answer: event.holds ? 'In front of the head' : 'Behind the head',
    };
  }
  if (state.fn === 'polyadd' && /->expo ==/.test(lines[event.line - 1] ?? '')) {
    if (!event.holds && next?.event?.kind !== 'compared') return null;
    return {
      prompt: 'a and b are compared: which term goes into the sum next?',
      choices: ["a's term", "b's term", 'both'],
      answer: event.holds ? 'both' : next.event.holds ? "a's term" : "b's term",
    };
  }
  return null;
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
  if (state.fn === 'insertnode' && 'at' in event.pointers) {
    const next = lanes.after(lane, event.pointers.at, number - 1);
    if (next) nodes.set(next, 'Moves on');
    gaps.set(`after:${event.pointers.at}`, 'Stops here');
  } else if (state.fn === 'insertnode') {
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
