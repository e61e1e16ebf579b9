// The panel "How it works": one action of the timeline played again with the
// program reporting its steps (replay.js), shown statement by statement with
// the source of polynomial.cpp, the lists and the pointer variables. The
// states come from howitworks.js, Predict's questions from predict.js; this
// module only puts them on screen.
import { replay } from './replay.js';
import { drawnstate, functionat, sentenceof } from './howitworks.js';
import { answertargets, question } from './predict.js';
import { arrowhead, drawnote, drawrow, make } from './listboxes.js';

const $ = (id) => document.getElementById(id);

// Scrolls `container` the least that brings `element` into its view, with
// `margin` pixels around it, the page itself staying where it is.
function reveal(container, element, margin = 8) {
  if (!container || !element) return;
  const view = container.getBoundingClientRect();
  const box = element.getBoundingClientRect();
  if (box.top - margin < view.top) container.scrollTop -= view.top - box.top + margin;
  else if (box.bottom + margin > view.bottom) container.scrollTop += Math.min(box.bottom + margin - view.bottom, box.top - margin - view.top);
  if (box.left - margin < view.left) container.scrollLeft -= view.left - box.left + margin;
  else if (box.right + margin > view.right) container.scrollLeft += Math.min(box.right + margin - view.right, box.left - margin - view.left);
}

// The node struct as polynomial.hpp declares it, with the file's line
// numbers: [[number, text]], from `struct node {` to its closing brace.
let nodestruct = null;
async function loadstruct() {
  if (!nodestruct) {
    nodestruct = (async () => {
      const response = await fetch('polynomial.hpp');
      if (!response.ok) throw new Error(`polynomial.hpp: HTTP ${response.status}`);
      const lines = (await response.text()).split('\n');
      const first = lines.findIndex((line) => /^struct node \{/.test(line));
      const last = lines.findIndex((line, at) => at > first && /^\};/.test(line));
      if (first < 0 || last < 0) throw new Error('polynomial.hpp: no struct node');
      return lines.slice(first, last + 1).map((text, at) => [first + at + 1, text]);
    })();
    nodestruct.catch(() => (nodestruct = null));
  }
  return nodestruct;
}

// Which variable is the walk's cursor, when several point into the lists:
// the one whose node the drawing keeps in view.
const cursors = ['at', 'a', 'b', 'term', 'head', 'result'];

const lanes = [
  ['one', 'one'],
  ['two', 'two'],
  ['sum', 'sum'],
  ['loose', 'new'],
];
const left = 56;
const laneheight = 96;

// `drawn` is what drawnstate gives for a state, `pointers` the state's.
// `choices`, while Predict asks, are the answers a click in the drawing
// gives: { nodes: Map(id, choice), gaps: Map('before:ID' or 'after:ID',
// choice) }, for a node or the gap in front of or behind it.
export function drawstate(svg, drawn, pointers, label, choices = null) {
  svg.replaceChildren(make('title', { id: 'how-lists-title' }, label), arrowhead('how-arrowhead'));
  const names = new Map();
  const nulls = [];
  for (const [name, id] of Object.entries(pointers)) {
    if (id === null) {
      nulls.push(name);
      continue;
    }
    if (!names.has(id)) names.set(id, []);
    names.get(id).push(name);
  }
  let width = 320;
  let y = 30;
  for (const [key, text] of lanes) {
    const chain = key === 'loose' ? drawn.loose : drawn.lists[key];
    if (key === 'loose' && chain.length === 0) continue;
    const group = make('g', { class: 'lane', 'data-list': key });
    group.append(make('text', { x: 8, y: y + 25, class: 'lanelabel' }, text));
    let x = left;
    if (chain === 'shared') {
      drawnote(group, x, y, "an operand's own nodes");
    } else if (chain.length === 0) {
      drawnote(group, x, y, 'empty (null)');
    } else {
      // The new node apart has no list to end, nor gaps to answer with.
      const loose = key === 'loose';
      x = drawrow(group, chain, { x, y, marker: 'how-arrowhead', names, choices: loose ? { nodes: choices?.nodes ?? new Map(), gaps: new Map() } : choices, ends: !loose }).end;
    }
    width = Math.max(width, x + 10);
    svg.append(group);
    y += laneheight;
  }
  // The pointer variables in scope that point at no node.
  if (nulls.length) {
    const group = make('g', { class: 'lane nulls', 'data-list': 'null' });
    group.append(make('text', { x: 8, y: y + 25, class: 'lanelabel' }, 'null'));
    const text = `${nulls.join(', ')} ${nulls.length === 1 ? 'is' : 'are'} null`;
    drawnote(group, left, y, text);
    width = Math.max(width, left + text.length * 8 + 10);
    svg.append(group);
    y += laneheight / 2;
  }
  svg.setAttribute('viewBox', `0 0 ${Math.ceil(width)} ${y - 30}`);
  svg.setAttribute('width', Math.ceil(width));
  svg.setAttribute('height', y - 30);
}

// The panel on the page. `compiled` is the program; `onclose()` gives the
// timeline back; `hold()` holds back the page's other work while the panel
// plays an action again, until the function it returns is called.
export class Panel {
  constructor(compiled, onclose, hold = () => () => {}) {
    this.compiled = compiled;
    this.onclose = onclose;
    this.hold = hold;
    this.root = $('how');
    this.heading = $('how-title');
    this.code = $('how-source');
    this.drawing = $('how-lists');
    this.sentence = $('how-sentence');
    this.note = $('how-note');
    this.position = $('how-position');
    this.ran = $('how-ran');
    this.runsnext = $('how-runsnext');
    this.struct = $('how-struct');
    this.stack = $('how-stack');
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
      statement: $('how-statement'),
    };
    this.asking = $('how-question');
    this.askprompt = $('how-question-text');
    this.askchoices = $('how-choices');
    this.tally = $('how-tally');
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
    c.end.addEventListener('click', () => this.go(this.total));
    c.close.addEventListener('click', () => this.close());
    c.play.addEventListener('click', () => (this.timer ? this.pause() : this.play()));
    // While Predict asks, a click on a node or a gap of the drawing answers.
    this.drawing.addEventListener('click', (event) => {
      const choice = event.target.closest?.('[data-choice]')?.dataset.choice;
      if (choice && this.pending) this.guess(this.pending.to, this.pending.asked, choice);
    });
    // Any statement of a long action, by dragging or Page Up and Page Down.
    c.statement.addEventListener('change', () => this.go(Number(c.statement.value)));
    this.root.addEventListener('keydown', (event) => {
      if (event.altKey || event.ctrlKey || event.metaKey) return;
      // Escape closes the panel from any control in it, the Speed menu too.
      if (event.key === 'Escape') {
        event.preventDefault();
        this.close();
        return;
      }
      // The arrows and Home and End keep their own meaning in the Speed
      // menu and in the panes that scroll.
      if (event.target.closest('select, .source, .drawing')) return;
      if (event.key === 'ArrowRight' && !event.target.closest('#how-choices')) {
        event.preventDefault();
        this.forward();
        return;
      }
      const to = { ArrowLeft: this.at - 1, Home: 0, End: this.total }[event.key];
      if (to === undefined) return;
      event.preventDefault();
      this.go(to);
    });
  }

  get isopen() {
    return !this.root.hidden;
  }

  // `part` is which of the actions the step's line answers (0 the first).
  async open(entries, step, kind, opener, part = 0) {
    this.pause();
    this.opener = opener;
    this.entries = entries.slice(0, step);
    this.step = step;
    this.kind = kind;
    this.part = part;
    this.root.hidden = false;
    this.heading.textContent = `Step ${step}${part ? `, action ${part + 1}` : ''}: ${{ insert: 'a term entered', sum: 'the sum', list: 'a listing' }[kind]}`;
    this.sentence.textContent = 'Playing the step again with the program reporting…';
    this.ticket = (this.ticket ?? 0) + 1;
    this.stretches = [];
    await this.load(0);
    if (!this.stretches.length) return; // opened again or closed meanwhile
    // Without memory to note when terms joined, the lists are drawn as the
    // action leaves them.
    if (!this.joinsknown) this.heading.textContent += ' (the lists are drawn as the action leaves them: the program had no memory to follow them)';
    this.shownfn = null;
    // Each question once in the tally, by the statement it comes before.
    this.guesses = new Map();
    this.tally.textContent = '';
    this.asking.hidden = true;
    this.showstruct();
    this.root.scrollIntoView?.({ block: 'nearest' });
    this.controls.next.focus();
    await this.go(0);
  }

  // Plays the action again with its steps recorded from step number `first`
  // on: the stretch it gives and the action's last statements are what the
  // panel holds. What it brings is dropped when the panel has been opened
  // again or closed meanwhile (`ticket`).
  async load(first) {
    const ticket = this.ticket;
    const release = this.hold();
    try {
      const played = await replay(this.compiled, this.entries, this.step, this.kind, first, this.part);
      if (ticket === this.ticket) Object.assign(this, played);
    } finally {
      release();
    }
  }

  // The state of statement `number`, when held.
  stateat(number) {
    return this.stretches.find((stretch) => stretch.holds(number))?.state(number) ?? null;
  }

  close() {
    this.pause();
    this.ticket = (this.ticket ?? 0) + 1;
    this.root.hidden = true;
    this.stretches = [];
    this.lanes = null;
    this.term = null;
    this.onclose();
    this.opener?.()?.focus();
  }

  // One statement on; with Predict on, a step that decides the way is
  // first asked about.
  async forward() {
    const to = this.at + 1;
    if (to > this.total) return;
    const target = this.stateat(to) ?? (await this.fetch(to));
    const asked = this.controls.predict.checked ? question(target, this.lines) : null;
    if (!asked) {
      await this.go(to);
      return;
    }
    this.pause();
    this.asking.hidden = false;
    this.askprompt.textContent = asked.prompt;
    this.pending = { to, asked };
    const targets = this.targets(target, asked);
    const here = this.stateat(this.at);
    if (here) this.draw(here, targets);
    if (targets.nodes.size || targets.gaps.size) this.askprompt.textContent += ' Answer below, or click the node or the gap in the drawing.';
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

  // Where a click in the drawing answers the question asked before `state`.
  targets(state, asked) {
    return answertargets(state, asked, this.lanes, this.kind === 'sum' ? 'sum' : this.target);
  }

  async guess(to, asked, choice) {
    this.pending = null;
    const right = choice === asked.answer;
    // Asked again after a step back, a question counts as it was first answered.
    if (!this.guesses.has(to)) this.guesses.set(to, right);
    this.asking.hidden = true;
    await this.go(to);
    const verdict = right ? `Right: ${asked.answer}.` : `Not this time: you said ${choice}; the program's way is ${asked.answer}.`;
    this.sentence.textContent = `${verdict} ${this.sentence.textContent}`;
    const rights = [...this.guesses.values()].filter(Boolean).length;
    this.tally.textContent = `Predictions: ${rights} right of ${this.guesses.size}`;
    this.controls.next.focus();
  }

  // The statement after the call of insertnode that begins at the next one
  // (within what the panel holds).
  afterCall() {
    let to = this.at + 1;
    while (to < this.total && this.stateat(to + 1)?.fn === 'insertnode') to++;
    return Math.min(to + 1, this.total);
  }

  // Brings the stretch that holds statement `number` in: a run of the
  // action again, from a little before it going forward, or ending at it
  // going back.
  async fetch(number) {
    // One at a time: the stretch a load brings may hold this statement too.
    while (this.loading) await this.loading;
    if (this.stateat(number)) return this.stateat(number);
    const back = number < this.at;
    // Going forward, the statement before it is held too, to ask about.
    const first = Math.max(0, back ? number - this.capacity + 1 : number - 2);
    this.sentence.textContent = `Playing the step again, from statement ${(first + 1).toLocaleString('en')}…`;
    this.loading = this.load(first);
    try {
      await this.loading;
    } finally {
      this.loading = null;
    }
    return this.stateat(number);
  }

  play() {
    if (this.at >= this.total) this.go(0);
    const calm = matchMedia('(prefers-reduced-motion: reduce)').matches;
    // With reduced motion, play goes no faster than a step every two seconds.
    const delay = Math.max(Number(this.controls.speed.value), calm ? 2000 : 0);
    this.controls.play.textContent = 'Pause';
    let busy = false;
    this.timer = setInterval(async () => {
      if (busy) return;
      if (this.at >= this.total) {
        this.pause();
        return;
      }
      busy = true;
      await this.forward();
      busy = false;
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

  // The node struct beside the code, once: it does not change.
  async showstruct() {
    if (this.struct.childElementCount) return;
    let lines;
    try {
      lines = await loadstruct();
    } catch {
      this.struct.closest('figure').hidden = true;
      return;
    }
    this.struct.replaceChildren(
      ...lines.map(([number, text]) => {
        const item = document.createElement('li');
        item.value = number;
        const code = document.createElement('code');
        code.textContent = text;
        item.append(code);
        return item;
      }),
    );
  }

  // Marks the line just run and the one that runs next, says which they
  // are, and keeps both in the code's view.
  marklines(state, next) {
    for (const item of this.code.querySelectorAll('[aria-current], [data-next]')) {
      item.removeAttribute('aria-current');
      delete item.dataset.next;
    }
    const ran = state.line ? this.code.querySelector(`li[data-line="${state.line}"]`) : null;
    ran?.setAttribute('aria-current', 'step');
    const nextline = next?.line ?? null;
    const coming = nextline ? this.code.querySelector(`li[data-line="${nextline}"]`) : null;
    if (coming) coming.dataset.next = '';
    const where = (line, item) => `line ${line}${item ? '' : ` (in ${functionat(this.ranges, line) ?? 'the caller'})`}`;
    this.ran.textContent = state.line ? `Just run: ${where(state.line, ran)}.` : 'Nothing has run yet.';
    this.runsnext.textContent =
      this.at >= this.total ? 'Runs next: nothing, the action is over.' : nextline ? `Runs next: ${where(nextline, coming)}.` : 'Runs next: the line after.';
    reveal(this.code, coming);
    reveal(this.code, ran);
  }

  // Keeps the node of the walk's cursor in the drawing's view.
  revealcursor() {
    const pointers = [...this.drawing.querySelectorAll('g.pointer')];
    for (const name of cursors) {
      const pointer = pointers.find((candidate) => candidate.dataset.names.split(' ').includes(name));
      if (pointer) {
        // With room for a box on either side: the node before and the next.
        reveal(this.drawing.parentElement, pointer, 120);
        return;
      }
    }
  }

  // What the drawing shown is of, in words, for a picture of it: the step
  // and statement, the sentence, and the line of code just marked.
  caption() {
    const lines = [`Step ${this.step}: ${this.position.textContent}`, this.sentence.textContent];
    const marked = this.code.querySelector('li[aria-current]');
    if (marked) lines.push(`polynomial.cpp line ${marked.value}: ${marked.textContent.trim()}`);
    return lines;
  }

  // The functions running at `state`, the one on top first, each with its
  // variables in scope as the program reported them; the menu's action at
  // the bottom, whose own variables are not drawn.
  drawstack(state) {
    const valueof = (variable) => {
      if (variable.refers) return `→ ${variable.refers}`;
      if (variable.value !== undefined) return String(variable.value);
      if (variable.id === null) return 'null';
      const node = this.term(variable.id);
      return `→ ${node.coeff}x^${node.expo}`;
    };
    const frames = [...(state.frames ?? [])].reverse().map(({ fn, variables }) => {
      const item = document.createElement('li');
      const name = document.createElement('code');
      name.textContent = fn;
      item.append(name, variables.length ? `: ${variables.map((variable) => `${variable.name} ${valueof(variable)}`).join(', ')}` : '');
      return item;
    });
    const menu = document.createElement('li');
    menu.textContent = `the menu: ${{ insert: 'entering a term', sum: 'the sum', list: 'a listing' }[this.kind]}`;
    this.stack.replaceChildren(...frames, menu);
  }

  draw(state, choices = null) {
    this.drawstack(state);
    const drawn = drawnstate(state, { lanes: this.lanes, term: this.term, kind: this.kind, last: state.number === this.total });
    drawstate(this.drawing, drawn, state.pointers, `The lists at statement ${state.number} of step ${this.step}`, choices);
    this.revealcursor();
  }

  async go(to) {
    if (!this.stretches?.length) return;
    const focused = this.root.contains(document.activeElement) ? document.activeElement : null;
    this.asking.hidden = true;
    to = Math.max(0, Math.min(to, this.total));
    const state = this.stateat(to) ?? (await this.fetch(to));
    if (!this.stretches?.length || !state) return;
    this.at = to;
    const next = this.stateat(this.at + 1);
    const fn = state.fn ?? next?.fn ?? functionat(this.ranges, next?.line ?? 0) ?? 'insertnode';
    this.showsource(fn);
    this.marklines(state, next);
    this.sentence.textContent = sentenceof(state, this);
    this.note.textContent = state.note ?? '';
    this.position.textContent = `Statement ${this.at.toLocaleString('en')} of ${this.total.toLocaleString('en')}`;
    // What the program reported here, for tests and styles to read.
    this.position.dataset.kind = state.event?.kind ?? '';
    this.position.dataset.names = Object.keys(state.event?.pointers ?? {}).join(' ');
    this.pending = null;
    this.draw(state);
    const c = this.controls;
    c.statement.max = this.total;
    c.statement.value = this.at;
    c.statement.setAttribute('aria-valuetext', this.position.textContent);
    c.previous.disabled = this.at === 0;
    c.next.disabled = this.at >= this.total;
    c.end.disabled = c.next.disabled;
    // On the statement that calls insertnode: step into it or over it.
    const atcall = state.event?.kind === 'calling';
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
