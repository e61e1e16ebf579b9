// Draws the program's three lists as boxes and arrows, from the view the
// program builds when asked (src/listview.hpp): per list its length and the
// terms worth drawing as [index, id, "coeff", expo], the id being the term's
// address; a sum that is an operand's own list names the operand and the
// index it starts at, and is drawn as an arrow into that operand's boxes.
// The gaps between the indexes are the terms left out, counted.

const svgns = 'http://www.w3.org/2000/svg';
const lanes = [
  { key: 'one', name: 'Polynomial one', label: 'one' },
  { key: 'two', name: 'Polynomial two', label: 'two' },
  { key: 'sum', name: 'Last sum', label: 'sum' },
];
// Lists longer than this are drawn (and read) condensed: say how long.
const lanesize = 7;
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

// The owner's term a shared sum starts at, as [index, id, coeff, expo].
function sharedstart(view) {
  const sum = view.sum;
  if (!sum.shares) return null;
  return view[sum.shares].terms.find((term) => term[0] === sum.from) ?? null;
}

function plural(count, one, many) {
  return `${count.toLocaleString('en')} ${count === 1 ? one : many}`;
}

// The terms given, in order, read with the gaps they leave: "5x^3, 12 more
// terms, 1x^0, end."
function readterms(terms, from = 0) {
  const words = [];
  let next = from;
  for (const [index, , coeff, expo] of terms) {
    if (index < from) continue;
    if (index > next) words.push(plural(index - next, 'more term', 'more terms'));
    words.push(termtext(coeff, expo));
    next = index + 1;
  }
  return words.join(', ') + ', end.';
}

// The caption: the lists read as they are drawn, condensed alike.
function describe(view) {
  const sentences = [];
  for (const lane of lanes) {
    const list = view[lane.key];
    const count = list.length > lanesize ? ` (${plural(list.length, 'term', 'terms')})` : '';
    if (lane.key === 'sum' && list.shares) {
      const owner = lanes.find((other) => other.key === list.shares).name.toLowerCase();
      const start = sharedstart(view);
      sentences.push(
        `${lane.name}${count}: the very nodes of ${owner}, from ${termtext(start[2], start[3])} on: ` +
          readterms(view[list.shares].terms, list.from),
      );
    } else if (list.length === 0) {
      sentences.push(`${lane.name}: no terms.`);
    } else {
      sentences.push(`${lane.name}${count}: ${readterms(list.terms)}`);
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

// Draws one list's boxes from x = `left`, and returns where each drawn box
// is by its index, and where the lane ends.
function drawlane(group, terms, y, placed) {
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
  for (const [index, id, coeff, expo] of terms) {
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
  const start = sharedstart(view);
  const shared = start ? { key: view.sum.shares, index: start[0] } : null;
  svg.replaceChildren();
  const title = make('title', { id: 'lists-title' }, label);
  const desc = make('desc', { id: 'lists-desc' }, describe(view));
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
    const list = view[lane.key];
    if (lane.key === 'sum' && shared) {
      // No boxes of its own: the sum starts at a node drawn above.
      group.setAttribute('data-shares', shared.key);
      group.setAttribute('data-target', start[1]);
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
    } else if (list.length === 0) {
      group.append(
        make('text', { x: left, y: y + boxheight / 2 + 5, class: 'note' }, 'empty (null head)'),
      );
    } else {
      const lanedrawn = drawlane(group, list.terms, y, view.placed);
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

// The program has ended and its lists were released with it.
export function drawnothing(svg, label, text) {
  const none = { length: 0, terms: [] };
  drawlists(svg, { one: none, two: none, sum: none, placed: null }, label);
  svg.querySelector('desc').textContent = text;
  for (const note of svg.querySelectorAll('.note')) note.textContent = 'released as the program ended';
}
