// Draws the program's three lists as boxes and arrows, from the view the
// program hands over after every action: each term is [id, "coeff", expo],
// the id being the term's address, so a sum that is an operand's own list
// shows up as the same ids and is drawn as arrows into that operand's boxes.

const svgns = 'http://www.w3.org/2000/svg';
const lanes = [
  { key: 'one', name: 'Polynomial one', label: 'one' },
  { key: 'two', name: 'Polynomial two', label: 'two' },
  { key: 'sum', name: 'Last sum', label: 'sum' },
];
// A list longer than this is drawn as its ends, the placed term with its
// neighbours and the node a sum points into, with the gaps counted.
const longlist = 7;

const lanetop = 18;
const laneheight = 86;
const left = 64;
const boxheight = 40;
const charwidth = 8.4;
const arrowlength = 30;

function make(tag, attributes = {}, text) {
  const element = document.createElementNS(svgns, tag);
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
  if (text !== undefined) element.textContent = text;
  return element;
}

export function termtext(coeff, expo) {
  return `${coeff}x^${expo}`;
}

// Which indexes of a list of `count` terms to draw.
function shownindexes(count, keep) {
  const all = [...Array(count).keys()];
  if (count <= longlist) return all;
  const wanted = new Set([0, count - 1]);
  for (const index of keep) {
    for (const near of [index - 1, index, index + 1]) {
      if (near >= 0 && near < count) wanted.add(near);
    }
  }
  return [...wanted].sort((a, b) => a - b);
}

// Where the sum's terms come from: its own boxes, or from a term on in
// another list whose very nodes it is.
function sharing(view) {
  if (view.sum.length === 0) return null;
  const head = view.sum[0][0];
  for (const key of ['one', 'two']) {
    const index = view[key].findIndex((term) => term[0] === head);
    if (index >= 0) return { key, index };
  }
  return null;
}

function describe(view, shared) {
  const placed = view.placed;
  const sentences = [];
  for (const lane of lanes) {
    const terms = view[lane.key];
    let sentence;
    if (lane.key === 'sum' && shared) {
      const owner = lanes.find((other) => other.key === shared.key).name.toLowerCase();
      const from = view[shared.key][shared.index];
      sentence = `${lane.name}: the very nodes of ${owner}, from ${termtext(from[1], from[2])} on: `;
    } else {
      sentence = `${lane.name}: `;
    }
    if (terms.length === 0) {
      sentence += 'no terms.';
    } else {
      sentence += terms.map((term) => termtext(term[1], term[2])).join(', ') + ', end.';
    }
    sentences.push(sentence);
  }
  for (const lane of lanes) {
    const term = view[lane.key].find((candidate) => candidate[0] === placed);
    if (term && !(lane.key === 'sum' && shared)) {
      sentences.push(`Just placed: ${termtext(term[1], term[2])} in ${lane.name.toLowerCase()}.`);
      break;
    }
  }
  return sentences.join(' ');
}

// Draws one list's boxes from x = `left` and returns, by term index, where
// each drawn box is, and where the lane ends.
function drawlane(group, terms, y, indexes, placed) {
  const boxes = new Map();
  let x = left;
  let previous = -1;
  const arrow = (from, to, dashed) => {
    group.append(
      make('line', {
        x1: from,
        y1: y + boxheight / 2,
        x2: to - 2,
        y2: y + boxheight / 2,
        class: dashed ? 'arrow gap' : 'arrow',
        'marker-end': 'url(#arrowhead)',
      }),
    );
  };
  for (const index of indexes) {
    if (previous >= 0) {
      const hidden = index - previous - 1;
      if (hidden > 0) {
        arrow(x, x + arrowlength, true);
        x += arrowlength;
        const label = `${hidden} more`;
        const width = label.length * charwidth + 12;
        const gap = make('g', { class: 'hidden', 'data-hidden': hidden });
        gap.append(make('rect', { x, y: y + 8, width, height: boxheight - 16, rx: 4 }));
        gap.append(make('text', { x: x + width / 2, y: y + boxheight / 2 + 5 }, label));
        group.append(gap);
        x += width;
      }
      arrow(x, x + arrowlength, false);
      x += arrowlength;
    }
    const [id, coeff, expo] = terms[index];
    const coeffwidth = Math.max(3, coeff.length) * charwidth + 12;
    const expowidth = Math.max(2, String(expo).length) * charwidth + 12;
    const width = coeffwidth + expowidth + 16;
    const box = make('g', {
      class: id === placed ? 'node placed' : 'node',
      'data-id': id,
      'data-index': index,
    });
    box.append(make('rect', { x, y, width, height: boxheight, rx: 4 }));
    box.append(make('line', { x1: x + coeffwidth, y1: y, x2: x + coeffwidth, y2: y + boxheight }));
    box.append(
      make('line', {
        x1: x + coeffwidth + expowidth,
        y1: y,
        x2: x + coeffwidth + expowidth,
        y2: y + boxheight,
      }),
    );
    box.append(make('text', { x: x + coeffwidth / 2, y: y + 17, class: 'coeff' }, coeff));
    box.append(make('text', { x: x + coeffwidth / 2, y: y + 33, class: 'caption' }, 'coeff'));
    box.append(
      make('text', { x: x + coeffwidth + expowidth / 2, y: y + 17, class: 'expo' }, String(expo)),
    );
    box.append(
      make('text', { x: x + coeffwidth + expowidth / 2, y: y + 33, class: 'caption' }, 'exp'),
    );
    box.append(make('circle', { cx: x + width - 8, cy: y + boxheight / 2, r: 3 }));
    group.append(box);
    boxes.set(index, { x, width });
    x += width;
    previous = index;
  }
  return { boxes, end: x };
}

function drawend(group, x, y) {
  group.append(
    make('line', {
      x1: x - 8,
      y1: y + boxheight / 2,
      x2: x + 14,
      y2: y + boxheight / 2,
      class: 'arrow',
    }),
  );
  const end = make('g', { class: 'end' });
  end.append(make('line', { x1: x + 14, y1: y + 8, x2: x + 14, y2: y + boxheight - 8 }));
  end.append(make('line', { x1: x + 19, y1: y + 13, x2: x + 19, y2: y + boxheight - 13 }));
  end.append(make('text', { x: x + 26, y: y + boxheight / 2 + 5, class: 'endlabel' }, 'end'));
  group.append(end);
  return x + 60;
}

// Replaces the contents of `svg` with the lists of `view`; `label` names the
// moment they are from.
export function drawlists(svg, view, label) {
  const shared = sharing(view);
  svg.replaceChildren();
  const title = make('title', { id: 'lists-title' }, label);
  const desc = make('desc', { id: 'lists-desc' }, describe(view, shared));
  svg.append(title, desc);
  const defs = make('defs');
  const marker = make('marker', {
    id: 'arrowhead',
    viewBox: '0 0 10 10',
    refX: 9,
    refY: 5,
    markerWidth: 7,
    markerHeight: 7,
    orient: 'auto-start-reverse',
  });
  marker.append(make('path', { d: 'M0,0 L10,5 L0,10 z' }));
  defs.append(marker);
  svg.append(defs);

  let width = 320;
  const drawn = {};
  for (const [number, lane] of lanes.entries()) {
    const y = lanetop + number * laneheight;
    const group = make('g', { class: 'lane', 'data-list': lane.key });
    group.append(make('text', { x: 8, y: y + boxheight / 2 + 5, class: 'lanelabel' }, lane.label));
    const terms = view[lane.key];
    if (lane.key === 'sum' && shared) {
      // No boxes of its own: the sum starts at a node drawn above.
      group.setAttribute('data-shares', shared.key);
      group.setAttribute('data-target', view[shared.key][shared.index][0]);
      const target = drawn[shared.key].boxes.get(shared.index);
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
      group.append(
        make(
          'text',
          { x: left, y: y + boxheight / 2 + 5, class: 'note' },
          `shares the nodes of ${shared.key}`,
        ),
      );
      width = Math.max(width, tx + 20, left + 220);
    } else if (terms.length === 0) {
      group.append(
        make('text', { x: left, y: y + boxheight / 2 + 5, class: 'note' }, 'empty (null head)'),
      );
    } else {
      const keep = [];
      const placedindex = terms.findIndex((term) => term[0] === view.placed);
      if (placedindex >= 0) keep.push(placedindex);
      if (shared && shared.key === lane.key) keep.push(shared.index);
      const lanedrawn = drawlane(group, terms, y, shownindexes(terms.length, keep), view.placed);
      drawn[lane.key] = lanedrawn;
      width = Math.max(width, drawend(group, lanedrawn.end, y));
    }
    svg.append(group);
  }
  const height = lanetop + lanes.length * laneheight - 20;
  svg.setAttribute('viewBox', `0 0 ${Math.ceil(width)} ${height}`);
  svg.setAttribute('width', Math.ceil(width));
  svg.setAttribute('height', height);
}

export function drawnothing(svg, label) {
  drawlists(svg, { one: [], two: [], sum: [], placed: null }, label);
}
