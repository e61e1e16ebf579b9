// Draws the program's three lists under the timeline, from the view the
// program builds when asked (src/listview.hpp): per list its length and the
// terms the drawings show of it (condensed.js) as [index, id, "coeff",
// expo], the id being the term's address; a sum that is an operand's own
// list names the operand and the index it starts at, and is drawn as an
// arrow into that operand's boxes. The boxes are listboxes.js's.
import { condensed, filled, wholelist } from './condensed.js';
import { arrowhead, boxheight, drawnote, drawrow, make, termtext } from './listboxes.js';

export { termtext };

const lanes = [
  { key: 'one', name: 'Polynomial one', label: 'one' },
  { key: 'two', name: 'Polynomial two', label: 'two' },
  { key: 'sum', name: 'Last sum', label: 'sum' },
];
const lanetop = 18;
const laneheight = 86;
const left = 64;

// The owner's term a shared sum starts at, as [index, id, coeff, expo].
function sharedstart(view) {
  const sum = view.sum;
  if (!sum.shares) return null;
  return view[sum.shares].terms.find((term) => term[0] === sum.from) ?? null;
}

function plural(count, one, many) {
  return `${count.toLocaleString('en')} ${count === 1 ? one : many}`;
}

// What is drawn of list `key`: its terms by the one rule, marked at the term
// just placed and at the term a shared sum starts at, as the program
// gathered them.
function laneitems(view, key) {
  const list = view[key];
  if (list.shares || list.length === 0) return [];
  const byindex = new Map(list.terms.map(([index, id, coeff, expo]) => [index, { index, id, coeff, expo }]));
  const marks = [];
  if (key !== 'sum') {
    const placed = list.terms.find((term) => term[1] === view.placed);
    if (placed) marks.push(placed[0]);
    if (view.sum.shares === key) marks.push(view.sum.from);
  }
  return filled(condensed(list.length, marks), (at) => byindex.get(at));
}

// A list's items from position `from` on, read with the gaps they leave:
// "5x^3, 12 more terms, 1x^0, end."
function readitems(items, from = 0) {
  const words = [];
  for (const item of items) {
    if (item.more) {
      const hidden = item.at + item.more - Math.max(from, item.at);
      if (hidden > 0) words.push(plural(hidden, 'more term', 'more terms'));
    } else if (item.at >= from) {
      words.push(termtext(item.node.coeff, item.node.expo));
    }
  }
  return words.join(', ') + ', end.';
}

// The caption: the lists read as they are drawn, condensed alike.
function describe(view, drawn) {
  const sentences = [];
  for (const lane of lanes) {
    const list = view[lane.key];
    const count = list.length > wholelist ? ` (${plural(list.length, 'term', 'terms')})` : '';
    if (lane.key === 'sum' && list.shares) {
      const owner = lanes.find((other) => other.key === list.shares).name.toLowerCase();
      const start = sharedstart(view);
      sentences.push(
        `${lane.name}${count}: the very nodes of ${owner}, from ${termtext(start[2], start[3])} on: ` +
          readitems(drawn[list.shares], list.from),
      );
    } else if (list.length === 0) {
      sentences.push(`${lane.name}: no terms.`);
    } else {
      sentences.push(`${lane.name}${count}: ${readitems(drawn[lane.key])}`);
    }
  }
  for (const lane of lanes) {
    const term = view[lane.key].terms.find((candidate) => candidate[1] === view.placed);
    if (term) {
      sentences.push(`Just placed: ${termtext(term[2], term[3])} in ${lane.name.toLowerCase()}.`);
      break;
    }
  }
  return sentences.join(' ');
}

// Replaces the contents of `svg` with the lists of `view`; `label` names the
// moment they are from.
export function drawlists(svg, view, label) {
  const start = sharedstart(view);
  const shared = start ? { key: view.sum.shares, id: start[1] } : null;
  const items = Object.fromEntries(lanes.map(({ key }) => [key, laneitems(view, key)]));
  svg.replaceChildren();
  const title = make('title', { id: 'lists-title' }, label);
  const desc = make('desc', { id: 'lists-desc' }, describe(view, items));
  svg.append(title, desc, arrowhead('arrowhead'));

  let width = 320;
  const drawn = {};
  for (const [number, lane] of lanes.entries()) {
    const y = lanetop + number * laneheight;
    const group = make('g', { class: 'lane', 'data-list': lane.key });
    group.append(make('text', { x: 8, y: y + boxheight / 2 + 5, class: 'lanelabel' }, lane.label));
    const list = view[lane.key];
    if (lane.key === 'sum' && shared) {
      // No boxes of its own: the sum starts at a node drawn above.
      group.setAttribute('data-shares', shared.key);
      group.setAttribute('data-target', shared.id);
      const target = drawn[shared.key].boxes.get(shared.id);
      const targety = lanetop + lanes.findIndex((l) => l.key === shared.key) * laneheight;
      const tx = target.x + target.width / 2;
      // Up the gutter left of the boxes and along the gap below the owner's
      // lane, so that the arrow crosses no other list's nodes on its way.
      const gutter = left - 12;
      const gap = targety + boxheight + (laneheight - boxheight) / 2;
      group.append(
        make('path', {
          d: `M ${left - 24} ${y + boxheight / 2} H ${gutter} V ${gap} H ${tx} V ${targety + boxheight + 3}`,
          class: 'arrow shared',
          'marker-end': 'url(#arrowhead)',
        }),
      );
      drawnote(group, left, y, `shares the nodes of ${shared.key}`);
      width = Math.max(width, tx + 20, left + 220);
    } else if (list.length === 0) {
      drawnote(group, left, y, 'empty (null head)');
    } else {
      drawn[lane.key] = drawrow(group, items[lane.key], { x: left, y, marker: 'arrowhead', placed: view.placed });
      width = Math.max(width, drawn[lane.key].end);
    }
    svg.append(group);
  }
  const height = lanetop + lanes.length * laneheight - 20;
  svg.setAttribute('viewBox', `0 0 ${Math.ceil(width)} ${height}`);
  svg.setAttribute('width', Math.ceil(width));
  svg.setAttribute('height', height);
}

// The program has ended and its lists were released with it.
export function drawnothing(svg, label, text) {
  const none = { length: 0, terms: [] };
  drawlists(svg, { one: none, two: none, sum: none, placed: null }, label);
  svg.querySelector('desc').textContent = text;
  for (const note of svg.querySelectorAll('.note')) note.textContent = 'released as the program ended';
}
