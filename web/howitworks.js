// Turns the steps the program reported for one action (steps.js) into what
// the panel "How it works" shows at each of them: the line, the lists as
// they stand, where each pointer variable points, and a sentence. Nothing
// here decides a step: it only applies what the events say (a node's `next`
// as the program set it, a pointer as the program moved it) to the lists the
// program showed before the action. No DOM here.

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

// The nodes known before the action, from the program's view of its lists:
// each with the id of the node after it in the view (in a condensed list,
// the next term drawn, with `hidden` terms left out before it).
function nodesof(view) {
  const nodes = new Map();
  const heads = {};
  for (const key of ['one', 'two', 'sum']) {
    const list = view[key];
    if (list.shares || list.length === 0) {
      heads[key] = list.shares ? 'shared' : null;
      continue;
    }
    heads[key] = list.terms[0][0] === 0 ? list.terms[0][1] : null;
    list.terms.forEach(([index, id, coeff, expo], at) => {
      const after = list.terms[at + 1];
      nodes.set(id, { id, coeff, expo, next: after ? after[1] : null, hidden: after ? after[0] - index - 1 : list.length - index - 1 });
    });
  }
  return { nodes, heads };
}

// The panel's states: the one before the action, then one per event.
// `kind` is actionof's; `before` the view before the action; `ranges`
// functions(source) and `lines` the source's lines; `target` the list an
// insertion goes into (grownlist). Each state is { event, line, fn, sentence, note,
// lists: { key: [node...] }, loose: [node...], pointers: { name: id } }.
export function panelstates({ events, before, kind, ranges, lines, target = null }) {
  const { nodes, heads } = nodesof(before);
  const rows = { ...heads };
  if (kind === 'sum') rows.sum = null;
  let pointers = {};
  let newterm = null;
  let fn = null;
  const noted = new Set();
  const states = [];
  const snapshot = (event, sentence, note) => {
    const lists = {};
    const drawn = new Set();
    for (const key of ['one', 'two', 'sum']) {
      const chain = [];
      let id = rows[key];
      if (id === 'shared') {
        lists[key] = 'shared';
        continue;
      }
      while (id && nodes.has(id) && !drawn.has(id) && chain.length < 10000) {
        const node = nodes.get(id);
        chain.push({ ...node });
        drawn.add(id);
        id = node.next;
      }
      lists[key] = chain;
    }
    const loose = newterm && !drawn.has(newterm) && nodes.has(newterm) ? [{ ...nodes.get(newterm) }] : [];
    states.push({ event, line: event?.line ?? null, fn, sentence, note, lists, loose, pointers: { ...pointers } });
  };
  snapshot(null, kind === 'list' ? 'Before the listing.' : kind === 'sum' ? 'Before the sum: polyadd is called with both polynomials.' : 'Before the insertion: insertnode is called with the new term.', null);
  for (const event of events) {
    const was = fn;
    fn = functionat(ranges, event.line);
    if (fn === 'insertnode' && was !== 'insertnode') {
      // A new call: its own variables.
      for (const name of ['head', 'at', 'term']) delete pointers[name];
    }
    if (event.subject) {
      const known = nodes.get(event.subject.id);
      nodes.set(event.subject.id, { ...event.subject, hidden: known && known.next === event.subject.next ? known.hidden : 0 });
    }
    Object.assign(pointers, event.pointers);
    let sentence = '';
    const get = (id) => (id ? nodes.get(id) ?? null : null);
    const newexpo = get(newterm)?.expo;
    switch (event.kind) {
      case 'allocated':
        newterm = event.subject?.id ?? null;
        sentence = event.subject
          ? `A new node is made for ${termtext(event.subject)}; it is not in any list yet.`
          : 'No memory was left for a new node.';
        break;
      case 'nomemory':
        sentence = 'With no node to link, the list is handed back as it was.';
        break;
      case 'compared':
        if (fn === 'insertnode' && !('at' in event.pointers)) {
          const headterm = get(kind === 'sum' ? rows.sum : target ? rows[target] : null);
          sentence = event.holds
            ? `The head's exponent ${headterm?.expo ?? '?'} is less than ${newexpo}: the new term goes in front of the head.`
            : `The head's exponent ${headterm?.expo ?? '?'} is not less than ${newexpo}: the new term goes somewhere behind the head.`;
        } else if (fn === 'insertnode') {
          const after = get(get(event.pointers.at)?.next);
          sentence = event.holds
            ? `Exponent ${after?.expo} is greater than ${newexpo}: the cursor moves on to ${termtext(after)}.`
            : `Exponent ${after?.expo} is not greater than ${newexpo}: the new term goes in right behind ${termtext(get(event.pointers.at))}.`;
        } else {
          const a = get(event.pointers.a);
          const b = get(event.pointers.b);
          const equality = (lines[event.line - 1] ?? '').includes('==');
          if (equality) {
            sentence = event.holds
              ? `Both exponents are ${a?.expo}: one term with the coefficients added, ${a?.coeff} + ${b?.coeff}, goes into the sum.`
              : `Exponents ${a?.expo} and ${b?.expo} differ.`;
          } else {
            sentence = event.holds
              ? `Exponent ${a?.expo} is greater than ${b?.expo}: a's term ${termtext(a)} goes into the sum.`
              : `Exponent ${a?.expo} is less than ${b?.expo}: b's term ${termtext(b)} goes into the sum.`;
          }
        }
        break;
      case 'moved': {
        const [name, id] = Object.entries(event.pointers)[0] ?? ['?', null];
        sentence = id ? `${name} now points at ${termtext(get(id))}.` : `${name} is null: it has passed the last node.`;
        break;
      }
      case 'linked': {
        const subject = event.subject;
        if (fn === 'insertnode' && 'head' in event.pointers) {
          // Linked in front of the head: the new term is the list's head now.
          if (kind === 'insert' && target) rows[target] = subject.id;
        }
        sentence = `${termtext(subject)}'s next now points at ${subject.next ? termtext(get(subject.next)) : 'nothing: it ends the list'}.`;
        break;
      }
      case 'placed':
        sentence = event.pointers.from
          ? `from now holds ${termtext(get(event.pointers.from))}: the next insertion may start its walk there.`
          : 'The term is in place.';
        break;
      case 'added':
        rows.sum = event.subject?.id ?? rows.sum;
        sentence = `insertnode returns to polyadd, and result is the sum so far, from ${termtext(event.subject)}.`;
        break;
      case 'listed':
        sentence = event.subject ? `${termtext(event.subject)} is written to the listing.` : 'The list is empty: the listing says so.';
        break;
      default:
        sentence = `${event.kind}.`;
    }
    let note = null;
    const names = Object.keys(event.pointers);
    if (event.kind === 'allocated') names.push('store', 'term');
    if (event.kind === 'compared' && fn === 'insertnode') names.push('head');
    for (const name of names) {
      const key = `${fn}:${name}`;
      if (notes[key] && !noted.has(key)) {
        noted.add(key);
        note = notes[key];
        break;
      }
    }
    snapshot(event, sentence, note);
  }
  return states;
}

// Where an insertion goes: the list the caller grows, read from the
// program's views before and after the action.
export function grownlist(before, after) {
  for (const key of ['one', 'two']) {
    if (after && after[key].length !== before[key].length) return key;
  }
  return null;
}

// The question Predict asks before state `index` when its step decides the
// way: { prompt, choices, answer }, the answer read from the program's own
// outcome of that comparison (and, for a sum, of the one after it); or null.
export function question(states, index, lines) {
  const state = states[index];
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
  if (state.fn === 'polyadd' && (lines[event.line - 1] ?? '').includes('==')) {
    const greater = states[index + 1]?.event;
    return {
      prompt: 'a and b are compared: which term goes into the sum next?',
      choices: ["a's term", "b's term", 'both'],
      answer: event.holds ? 'both' : greater?.holds ? "a's term" : "b's term",
    };
  }
  return null;
}
