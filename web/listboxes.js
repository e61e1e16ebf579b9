// The boxes and arrows of a linked list, as both drawings show them: the
// lists under the timeline (drawing.js) and the panel "How it works"
// (panel.js). A node is one box of three fields named as the code names
// them, coeff, expo and next, its next an arrow to the following box or to
// the null that ends the list; the terms a long list leaves out
// (condensed.js) are one dashed box that counts them.

export const svgns = 'http://www.w3.org/2000/svg';
export const boxheight = 40;
export const arrowlength = 30;
const charwidth = 8.4;
const nextwidth = 30;
// The arrows leave a node from its next field, at this height in the box.
const arrowy = 15;

export function make(tag, attributes = {}, text) {
  const element = document.createElementNS(svgns, tag);
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
  if (text !== undefined) element.textContent = text;
  return element;
}

export function termtext(coeff, expo) {
  return `${coeff}x^${expo}`;
}

// The arrowhead the drawing's arrows end with, as <defs>: one per drawing,
// as its id is the page's.
export function arrowhead(id) {
  const defs = make('defs');
  const marker = make('marker', { id, viewBox: '0 0 10 10', refX: 9, refY: 5, markerWidth: 7, markerHeight: 7, orient: 'auto-start-reverse' });
  marker.append(make('path', { d: 'M0,0 L10,5 L0,10 z' }));
  defs.append(marker);
  return defs;
}

// A word where a list has no boxes: empty, or drawn elsewhere.
export function drawnote(group, x, y, text) {
  group.append(make('text', { x, y: y + boxheight / 2 + 5, class: 'note' }, text));
}

function arrow(x1, x2, y, marker, dashed) {
  return make('line', { x1, y1: y, x2: x2 - 2, y2: y, class: dashed ? 'arrow gap' : 'arrow', 'marker-end': `url(#${marker})` });
}

function nodebox(node, x, y, { placed, choices }) {
  const coeff = String(node.coeff);
  const expo = String(node.expo);
  const coeffwidth = Math.max(3, coeff.length) * charwidth + 12;
  const expowidth = Math.max(3, expo.length) * charwidth + 12;
  const width = coeffwidth + expowidth + nextwidth;
  const box = make('g', { class: node.id === placed ? 'node placed' : 'node', 'data-id': node.id });
  if (node.index !== undefined) box.setAttribute('data-index', node.index);
  const choice = choices?.nodes.get(node.id);
  if (choice) {
    box.setAttribute('class', `${box.getAttribute('class')} choice`);
    box.setAttribute('data-choice', choice);
  }
  box.append(make('rect', { x, y, width, height: boxheight, rx: 4 }));
  for (const divider of [x + coeffwidth, x + coeffwidth + expowidth]) {
    box.append(make('line', { x1: divider, y1: y, x2: divider, y2: y + boxheight }));
  }
  const fields = [
    ['coeff', coeff, x + coeffwidth / 2],
    ['expo', expo, x + coeffwidth + expowidth / 2],
  ];
  for (const [name, value, middle] of fields) {
    box.append(make('text', { x: middle, y: y + arrowy + 5, class: name }, value));
    box.append(make('text', { x: middle, y: y + 34, class: 'caption' }, name));
  }
  const dot = x + width - nextwidth / 2;
  box.append(make('circle', { cx: dot, cy: y + arrowy, r: 3 }));
  box.append(make('text', { x: dot, y: y + 34, class: 'caption' }, 'next'));
  return { box, width, dot };
}

// Draws `items` in a row from (x, y) into `group`: each { node } (with id,
// coeff, expo, and index when known) or { more } for terms left out.
// `marker` is the drawing's arrowhead, `placed` the id of a term to mark;
// `names` (Map id → [variable]) labels nodes with the pointers at them;
// while Predict asks, `choices` ({ nodes, gaps } as predict.js gives them)
// makes the nodes and the gaps before the first and behind each node that
// answer clickable. With `ends`, the last next is drawn as the null ending
// the list. Returns where each node's box is by id, and where the row ends.
export function drawrow(group, items, { x, y, marker, placed = null, names = null, choices = null, ends = true }) {
  const boxes = new Map();
  const zones = [];
  const gapzone = (where, zx, width) => {
    const choice = choices?.gaps.get(where);
    if (choice) zones.push(make('rect', { x: zx, y: y - 4, width, height: boxheight + 8, rx: 4, class: 'choice gapzone', 'data-choice': choice }));
  };
  // Where the arrow to the next item leaves from, and whether it crosses a gap.
  let from = null;
  for (const [position, item] of items.entries()) {
    if (from !== null) {
      group.append(arrow(from, x + arrowlength, y + arrowy, marker, false));
      x += arrowlength;
    }
    if (item.more) {
      const label = `${item.more.toLocaleString('en')} more`;
      const width = label.length * charwidth + 12;
      const gap = make('g', { class: 'hidden', 'data-hidden': item.more });
      gap.append(make('rect', { x, y: y + 8, width, height: boxheight - 16, rx: 4 }));
      gap.append(make('text', { x: x + width / 2, y: y + boxheight / 2 + 5 }, label));
      group.append(gap);
      x += width;
      from = x;
      continue;
    }
    const { node } = item;
    if (position === 0) gapzone(`before:${node.id}`, x - 20, 18);
    const { box, width, dot } = nodebox(node, x, y, { placed, choices });
    group.append(box);
    const pointers = names?.get(node.id);
    if (pointers) {
      const middle = x + width / 2;
      const pointer = make('g', { class: 'pointer', 'data-names': pointers.join(' ') });
      pointer.append(make('text', { x: middle, y: y - 16, class: 'pointername' }, pointers.join(', ')));
      pointer.append(make('line', { x1: middle, y1: y - 12, x2: middle, y2: y - 2, class: 'arrow', 'marker-end': `url(#${marker})` }));
      group.append(pointer);
    }
    boxes.set(node.id, { x, width, index: node.index });
    x += width;
    gapzone(`after:${node.id}`, x + 1, position === items.length - 1 ? 40 : arrowlength - 2);
    from = dot;
  }
  if (ends && from !== null) x = drawnull(group, from, x, y);
  group.append(...zones);
  return { boxes, end: x };
}

// The null a list ends with: the last next's arrow to a ground, and "end".
function drawnull(group, from, x, y) {
  const level = y + arrowy;
  group.append(make('line', { x1: from, y1: level, x2: x + 14, y2: level, class: 'arrow' }));
  const end = make('g', { class: 'end' });
  end.append(make('line', { x1: x + 14, y1: level - 8, x2: x + 14, y2: level + 8 }));
  end.append(make('line', { x1: x + 19, y1: level - 4, x2: x + 19, y2: level + 4 }));
  end.append(make('text', { x: x + 26, y: level + 5, class: 'endlabel' }, 'end'));
  group.append(end);
  return x + 60;
}
