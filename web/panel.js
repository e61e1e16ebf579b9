// The panel "How it works": one action of the timeline played again with the
// program reporting its steps (steps.js), shown statement by statement with
// the source of polynomial.cpp, the lists and the pointer variables. The
// states come from howitworks.js; this module only puts them on screen.
import { Run } from './program.js';
import { recordsteps } from './steps.js';
import { functions, functionat, grownlist, panelstates, question } from './howitworks.js';

const svgns = 'http://www.w3.org/2000/svg';
const $ = (id) => document.getElementById(id);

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

// Replays step `step` of `entries` in a run of its own, with the steps
// recorded; resolves to the panel's states.
export async function replay(compiled, entries, step, kind) {
  const { lines, ranges } = await loadsource();
  const run = new Run(compiled);
  await run.start();
  await run.feedmany(entries.slice(0, step - 1));
  const before = run.view();
  const recorded = await recordsteps(run, () => run.feed(entries[step - 1]));
  const after = run.view();
  const states = panelstates({
    events: recorded.events,
    before,
    kind,
    ranges,
    lines,
    target: kind === 'insert' ? grownlist(before, after) : null,
  });
  return { states, lines, ranges, total: recorded.total, kept: recorded.events.length };
}

function make(tag, attributes = {}, text) {
  const element = document.createElementNS(svgns, tag);
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
  if (text !== undefined) element.textContent = text;
  return element;
}

const lanes = [
  ['one', 'one'],
  ['two', 'two'],
  ['sum', 'sum'],
  ['loose', 'new'],
];
const boxwidth = 92;
const gapwidth = 34;
const laneheight = 96;

// Long lists are drawn around the nodes a pointer names, with the ends.
function condensed(chain, named) {
  if (chain.length <= 9) return chain.map((node) => ({ node }));
  const keep = new Set([0, 1, chain.length - 1]);
  chain.forEach((node, index) => {
    if (named.has(node.id)) for (let near = index - 2; near <= index + 2; near++) keep.add(near);
  });
  const out = [];
  let skipped = 0;
  chain.forEach((node, index) => {
    if (!keep.has(index)) {
      skipped++;
      return;
    }
    if (skipped) out.push({ more: skipped });
    skipped = 0;
    out.push({ node });
  });
  return out;
}

export function drawstate(svg, state, label) {
  svg.replaceChildren(make('title', { id: 'how-lists-title' }, label));
  const defs = make('defs');
  const marker = make('marker', { id: 'how-arrowhead', viewBox: '0 0 10 10', refX: 9, refY: 5, markerWidth: 7, markerHeight: 7, orient: 'auto-start-reverse' });
  marker.append(make('path', { d: 'M0,0 L10,5 L0,10 z' }));
  defs.append(marker);
  svg.append(defs);
  const byid = new Map();
  for (const [name, id] of Object.entries(state.pointers)) {
    if (id === null) continue;
    if (!byid.has(id)) byid.set(id, []);
    byid.get(id).push(name);
  }
  const named = new Set(byid.keys());
  let width = 320;
  let y = 30;
  const arrow = (x1, x2, yy, dashed) =>
    make('line', { x1, y1: yy, x2: x2 - 2, y2: yy, class: dashed ? 'arrow gap' : 'arrow', 'marker-end': 'url(#how-arrowhead)' });
  for (const [key, text] of lanes) {
    const chain = key === 'loose' ? state.loose : state.lists[key];
    if (key === 'loose' && chain.length === 0) continue;
    const group = make('g', { class: 'lane', 'data-list': key });
    group.append(make('text', { x: 8, y: y + 25, class: 'lanelabel' }, text));
    let x = 56;
    if (chain === 'shared') {
      group.append(make('text', { x, y: y + 25, class: 'note' }, "an operand's own nodes"));
    } else if (chain.length === 0) {
      group.append(make('text', { x, y: y + 25, class: 'note' }, 'empty (null)'));
    } else {
      for (const [at, item] of condensed(chain, named).entries()) {
        if (at > 0) {
          group.append(arrow(x, x + gapwidth, y + 20, false));
          x += gapwidth;
        }
        if (item.more) {
          const more = make('g', { class: 'hidden' });
          more.append(make('rect', { x, y: y + 8, width: 70, height: 24, rx: 4 }));
          more.append(make('text', { x: x + 35, y: y + 25 }, `${item.more} more`));
          group.append(more);
          x += 70;
          continue;
        }
        const node = item.node;
        const box = make('g', { class: 'node', 'data-id': node.id });
        box.append(make('rect', { x, y, width: boxwidth, height: 40, rx: 4 }));
        box.append(make('text', { x: x + 26, y: y + 25, class: 'coeff' }, node.coeff));
        box.append(make('text', { x: x + 66, y: y + 25, class: 'expo' }, String(node.expo)));
        box.append(make('line', { x1: x + 52, y1: y, x2: x + 52, y2: y + 40 }));
        group.append(box);
        const names = byid.get(node.id);
        if (names) {
          const pointer = make('g', { class: 'pointer', 'data-names': names.join(' ') });
          pointer.append(make('text', { x: x + boxwidth / 2, y: y - 16, class: 'pointername' }, names.join(', ')));
          pointer.append(make('line', { x1: x + boxwidth / 2, y1: y - 12, x2: x + boxwidth / 2, y2: y - 2, class: 'arrow', 'marker-end': 'url(#how-arrowhead)' }));
          group.append(pointer);
        }
        x += boxwidth;
        if (node.hidden > 0 && at === condensed(chain, named).length - 1) {
          group.append(make('text', { x: x + 6, y: y + 25, class: 'note' }, `${node.hidden} more`));
          x += 70;
        }
      }
      group.append(make('text', { x: x + 8, y: y + 25, class: 'endlabel' }, key === 'loose' ? '' : 'end'));
      x += 40;
    }
    width = Math.max(width, x + 10);
    svg.append(group);
    y += laneheight;
  }
  svg.setAttribute('viewBox', `0 0 ${Math.ceil(width)} ${y - 30}`);
  svg.setAttribute('width', Math.ceil(width));
  svg.setAttribute('height', y - 30);
}

// The panel on the page. `compiled` is the program; `onclose()` gives the
// timeline back.
export class Panel {
  constructor(compiled, onclose) {
    this.compiled = compiled;
    this.onclose = onclose;
    this.root = $('how');
    this.heading = $('how-title');
    this.code = $('how-source');
    this.drawing = $('how-lists');
    this.sentence = $('how-sentence');
    this.note = $('how-note');
    this.position = $('how-position');
    this.controls = {
      previous: $('how-previous'),
      next: $('how-next'),
      into: $('how-into'),
      over: $('how-over'),
      play: $('how-play'),
      speed: $('how-speed'),
      end: $('how-end'),
      close: $('how-close'),
      predict: $('how-predict'),
    };
    this.asking = $('how-question');
    this.askprompt = $('how-question-text');
    this.askchoices = $('how-choices');
    this.tally = $('how-tally');
    this.states = [];
    this.at = 0;
    this.timer = null;
    this.opener = null;
    this.wire();
  }

  wire() {
    const c = this.controls;
    c.previous.addEventListener('click', () => this.go(this.at - 1));
    c.next.addEventListener('click', () => this.forward());
    c.into.addEventListener('click', () => this.forward());
    c.over.addEventListener('click', () => this.go(this.afterCall()));
    c.end.addEventListener('click', () => this.go(this.states.length - 1));
    c.close.addEventListener('click', () => this.close());
    c.play.addEventListener('click', () => (this.timer ? this.pause() : this.play()));
    this.root.addEventListener('keydown', (event) => {
      if (event.target.closest('select') || event.altKey || event.ctrlKey || event.metaKey) return;
      if (event.key === 'ArrowRight' && !event.target.closest('#how-choices')) {
        event.preventDefault();
        this.forward();
        return;
      }
      const to = { ArrowLeft: this.at - 1, Home: 0, End: this.states.length - 1 }[event.key];
      if (event.key === 'Escape') {
        event.preventDefault();
        this.close();
        return;
      }
      if (to === undefined) return;
      event.preventDefault();
      this.go(to);
    });
  }

  get isopen() {
    return !this.root.hidden;
  }

  async open(entries, step, kind, opener) {
    this.pause();
    this.opener = opener;
    this.step = step;
    this.root.hidden = false;
    this.heading.textContent = `Step ${step}: ${{ insert: 'a term entered', sum: 'the sum', list: 'a listing' }[kind]}`;
    this.sentence.textContent = 'Playing the step again with the program reporting…';
    const { states, lines, ranges, total, kept } = await replay(this.compiled, entries, step, kind);
    // The program keeps a window of an action's statements; a longer one is
    // shown up to its end, and says so.
    if (kept < total) {
      this.heading.textContent += ` (its first ${kept.toLocaleString('en')} of ${total.toLocaleString('en')} statements)`;
    }
    this.states = states;
    this.lines = lines;
    this.ranges = ranges;
    this.shownfn = null;
    this.score = { right: 0, asked: 0 };
    this.answered = new Set();
    this.tally.textContent = '';
    this.asking.hidden = true;
    this.root.scrollIntoView?.({ block: 'nearest' });
    this.controls.next.focus();
    this.go(0);
  }

  close() {
    this.pause();
    this.root.hidden = true;
    this.states = [];
    this.onclose();
    this.opener?.()?.focus();
  }

  // One statement on; with Predict on, a step that decides the way is
  // first asked about.
  forward() {
    const to = this.at + 1;
    if (to >= this.states.length) return;
    const asked = this.controls.predict.checked && !this.answered.has(to) ? question(this.states, to, this.lines) : null;
    if (!asked) {
      this.go(to);
      return;
    }
    this.pause();
    this.asking.hidden = false;
    this.askprompt.textContent = asked.prompt;
    this.askchoices.replaceChildren(
      ...asked.choices.map((choice) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = choice;
        button.addEventListener('click', () => this.guess(to, asked, choice));
        return button;
      }),
    );
    this.askchoices.firstChild.focus();
  }

  guess(to, asked, choice) {
    this.answered.add(to);
    this.score.asked++;
    const right = choice === asked.answer;
    if (right) this.score.right++;
    this.asking.hidden = true;
    this.go(to);
    const verdict = right ? `Right: ${asked.answer}.` : `Not this time: you said ${choice}; the program's way is ${asked.answer}.`;
    this.sentence.textContent = `${verdict} ${this.sentence.textContent}`;
    this.tally.textContent = `Predictions: ${this.score.right} right of ${this.score.asked}`;
    this.controls.next.focus();
  }

  // The state after the call of insertnode that begins at the next state.
  afterCall() {
    let to = this.at + 1;
    while (to < this.states.length - 1 && this.states[to].fn === 'insertnode') to++;
    return to;
  }

  play() {
    if (this.at >= this.states.length - 1) this.go(0);
    const calm = matchMedia('(prefers-reduced-motion: reduce)').matches;
    // With reduced motion, play goes no faster than a step every two seconds.
    const delay = Math.max(Number(this.controls.speed.value), calm ? 2000 : 0);
    this.controls.play.textContent = 'Pause';
    this.timer = setInterval(() => {
      if (this.at >= this.states.length - 1) this.pause();
      else this.forward();
    }, delay);
  }

  pause() {
    clearInterval(this.timer);
    this.timer = null;
    this.controls.play.textContent = 'Play';
  }

  showsource(fn) {
    if (fn === this.shownfn) return;
    this.shownfn = fn;
    const range = this.ranges.find((candidate) => candidate.name === fn) ?? this.ranges[0];
    const items = [];
    for (let line = range.first; line <= range.last; line++) {
      const item = document.createElement('li');
      item.value = line;
      item.dataset.line = line;
      const code = document.createElement('code');
      code.textContent = this.lines[line - 1];
      item.append(code);
      items.push(item);
    }
    this.code.replaceChildren(...items);
    this.code.setAttribute('aria-label', `${fn} in polynomial.cpp, lines ${range.first} to ${range.last}`);
  }

  go(to) {
    if (!this.states.length) return;
    const focused = this.root.contains(document.activeElement) ? document.activeElement : null;
    this.asking.hidden = true;
    this.at = Math.max(0, Math.min(to, this.states.length - 1));
    const state = this.states[this.at];
    const next = this.states[this.at + 1];
    const fn = state.fn ?? next?.fn ?? functionat(this.ranges, next?.line ?? 0) ?? 'insertnode';
    this.showsource(fn);
    for (const item of this.code.querySelectorAll('[aria-current]')) item.removeAttribute('aria-current');
    if (state.line) {
      const item = this.code.querySelector(`li[data-line="${state.line}"]`);
      item?.setAttribute('aria-current', 'step');
      item?.scrollIntoView?.({ block: 'nearest' });
    }
    this.sentence.textContent = state.sentence;
    this.note.textContent = state.note ?? '';
    this.position.textContent = `Statement ${this.at} of ${this.states.length - 1}`;
    // What the program reported here, for tests and styles to read.
    this.position.dataset.kind = state.event?.kind ?? '';
    this.position.dataset.names = Object.keys(state.event?.pointers ?? {}).join(' ');
    drawstate(this.drawing, state, `The lists at statement ${this.at} of step ${this.step}`);
    const c = this.controls;
    c.previous.disabled = this.at === 0;
    c.next.disabled = this.at >= this.states.length - 1;
    c.end.disabled = c.next.disabled;
    // At a call of insertnode from polyadd: step into it or over it.
    const atcall = state.fn !== 'insertnode' && next?.fn === 'insertnode' && this.states.some((s) => s.fn === 'polyadd');
    c.over.hidden = !atcall;
    c.into.hidden = !atcall;
    // A control that has just gone hands the focus on, so that it stays in
    // the panel for the arrow keys.
    // (Chromium drops the focus of a hidden button as soon as it is asked.)
    if (focused && (focused.disabled || focused.hidden || !this.root.contains(document.activeElement))) {
      (c.next.disabled ? c.close : c.next).focus();
    }
  }
}
