// The page's wiring: its controls ask the session (session.js) for moves,
// and what the session shows is put on screen here, the console and the
// step list only as far as they are in view. Everything typed, opened or
// carried in a link is data, and goes into the page as text only.
import { compileProgram, Run } from './program.js';
import { drawlists, drawnothing } from './drawing.js';
import { Session, answerstext, entrytext, linkfor, parseanswers, parselink } from './session.js';

// The console shows the end of the transcript, this many characters at most;
// "Save output" has all of it.
const consolechars = 8000;
// Step rows drawn beyond those in view, above and below.
const overscan = 12;

const $ = (id) => document.getElementById(id);
const ui = {
  status: $('status'),
  console: $('console'),
  transcript: $('transcript'),
  form: $('answer-form'),
  answer: $('answer'),
  send: $('send'),
  endinput: $('end-input'),
  startagain: $('start-again'),
  save: $('save-output'),
  saveanswers: $('save-answers'),
  openanswers: $('open-answers'),
  answersfile: $('answers-file'),
  link: $('step-link'),
  linknote: $('step-link-note'),
  lists: $('lists'),
  caption: $('lists-caption'),
  back: $('back'),
  forward: $('forward'),
  position: $('step-position'),
  steps: $('steps'),
};

let session = null;

function say(text, problem = false) {
  ui.status.textContent = text;
  ui.status.classList.toggle('problem', problem);
}

function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const anchor = document.createElement('a');
  anchor.href = url;
  anchor.download = name;
  anchor.click();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// --- the console: the transcript's end, added to as it grows -------------

const shownconsole = { run: null, segments: 0, length: 0, chars: 0 };

function segmentnode(segment, text) {
  if (segment.kind === 'out') return document.createTextNode(text);
  const span = document.createElement('span');
  span.className = segment.kind;
  span.textContent = text;
  return span;
}

// Rebuilds the console from the transcript's last `consolechars`.
function rebuildconsole(run) {
  const transcript = run.transcript;
  const nodes = [];
  let chars = 0;
  let first = transcript.length;
  while (first > 0 && chars < consolechars) {
    first--;
    const segment = transcript[first];
    let text = segment.text;
    if (chars + text.length > consolechars) {
      const cut = text.length - (consolechars - chars);
      const linestart = text.indexOf('\n', cut);
      text = linestart >= 0 && linestart < text.length - 1 ? text.slice(linestart + 1) : '…' + text.slice(cut);
    }
    nodes.unshift(segmentnode(segment, text));
    chars += text.length;
  }
  if (first > 0 || nodes.length < transcript.length) {
    const note = document.createElement('span');
    note.className = 'note';
    note.textContent = '[earlier output is not shown here; Save output has all of it]\n';
    nodes.unshift(note);
  }
  ui.transcript.replaceChildren(...nodes);
  const last = transcript[transcript.length - 1];
  Object.assign(shownconsole, {
    run,
    segments: transcript.length,
    length: last ? last.text.length : 0,
    chars,
  });
}

// Adds what the run wrote since it was last shown; rebuilds only for
// another run, or when the console has grown well past its size.
function updateconsole(run) {
  const transcript = run.transcript;
  if (shownconsole.run !== run || shownconsole.segments > transcript.length || shownconsole.segments === 0) {
    rebuildconsole(run);
    return;
  }
  // Measured before any node is made: after a long paste, most of what was
  // written is past the console's size anyway.
  const lastshown = transcript[shownconsole.segments - 1];
  let chars = shownconsole.chars + lastshown.text.length - shownconsole.length;
  for (let index = shownconsole.segments; index < transcript.length && chars <= 2 * consolechars; index++) {
    chars += transcript[index].text.length;
  }
  if (chars > 2 * consolechars) {
    rebuildconsole(run);
    return;
  }
  const added = [];
  if (lastshown.text.length > shownconsole.length) {
    added.push(segmentnode(lastshown, lastshown.text.slice(shownconsole.length)));
  }
  for (let index = shownconsole.segments; index < transcript.length; index++) {
    added.push(segmentnode(transcript[index], transcript[index].text));
  }
  ui.transcript.append(...added);
  Object.assign(shownconsole, {
    segments: transcript.length,
    length: transcript[transcript.length - 1].text.length,
    chars,
  });
}

// --- the steps: a row per step, drawn only where in view -------------------

let rowheight = 0;

function steprow(step, text, shown, count) {
  const item = document.createElement('li');
  item.value = step;
  item.setAttribute('aria-setsize', count);
  item.setAttribute('aria-posinset', step + 1);
  if (step > shown) item.className = 'later';
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = text;
  button.dataset.step = step;
  button.setAttribute('aria-label', `Step ${step}: ${text === '' ? '(empty line)' : text}`);
  if (step === shown) button.setAttribute('aria-current', 'step');
  item.append(button);
  return item;
}

function renderrows() {
  const { entries, shown } = session;
  const count = entries.length + 1;
  if (!rowheight) {
    ui.steps.replaceChildren(steprow(0, 'Start', shown, count));
    rowheight = ui.steps.firstChild.getBoundingClientRect().height || 32;
  }
  const inview = Math.ceil(ui.steps.clientHeight / rowheight) + 1;
  const first = Math.max(0, Math.floor(ui.steps.scrollTop / rowheight) - overscan);
  const last = Math.min(count, first + inview + 2 * overscan);
  const rows = [];
  for (let step = first; step < last; step++) {
    rows.push(steprow(step, step === 0 ? 'Start' : entrytext(entries[step - 1]), shown, count));
  }
  // The rows not drawn keep their room, so the scroll bar tells the truth.
  ui.steps.style.setProperty('--before', `${first * rowheight}px`);
  ui.steps.style.setProperty('--after', `${(count - last) * rowheight}px`);
  // Redrawn rows are new buttons: the one that had the focus passes it on.
  const focused = ui.steps.contains(document.activeElement) ? document.activeElement.dataset.step : null;
  ui.steps.replaceChildren(...rows);
  if (focused !== null) ui.steps.querySelector(`button[data-step="${focused}"]`)?.focus({ preventScroll: true });
}

// Scrolls the step shown into view when it is out of it.
function revealstep(step) {
  if (!rowheight) return;
  const top = step * rowheight;
  if (top < ui.steps.scrollTop) ui.steps.scrollTop = top;
  else if (top + rowheight > ui.steps.scrollTop + ui.steps.clientHeight) {
    ui.steps.scrollTop = top + rowheight - ui.steps.clientHeight;
  }
}

// --- what the session shows ------------------------------------------------

function render() {
  const { run, shown, entries } = session;
  if (!run) return;
  const pinned = ui.console.scrollTop + ui.console.clientHeight >= ui.console.scrollHeight - 4;
  const before = shownconsole.run;
  updateconsole(run);
  if (pinned || before !== run) ui.console.scrollTop = ui.console.scrollHeight;

  const label = `The lists after step ${shown}`;
  const view = run.view();
  if (view) drawlists(ui.lists, view, label);
  else drawnothing(ui.lists, label, 'The program has ended, and its lists were released with it.');
  ui.caption.textContent = ui.lists.querySelector('desc').textContent;

  renderrows();
  revealstep(shown);
  renderrows();
  ui.position.textContent = `Step ${shown} of ${entries.length}`;
  ui.back.disabled = shown === 0;
  ui.forward.disabled = shown >= entries.length;

  const waiting = !run.finished;
  ui.answer.disabled = !waiting;
  ui.send.disabled = !waiting;
  ui.endinput.disabled = !waiting;
  for (const control of [ui.startagain, ui.save, ui.saveanswers, ui.openanswers]) control.disabled = false;
  ui.console.setAttribute('aria-busy', session.busy ? 'true' : 'false');
  const link = linkfor(entries, shown);
  if (link === null) {
    ui.link.removeAttribute('href');
    ui.linknote.textContent = 'This session is too long for a link: save its answers instead.';
  } else {
    ui.link.href = link;
    ui.linknote.textContent = '';
  }
}

let saidprogress = 0;
let saidbefore = null;
function progress(done, total) {
  if (done === null) {
    if (saidbefore !== null) say(saidbefore.text, saidbefore.problem);
    saidprogress = 0;
    saidbefore = null;
    return;
  }
  // Often enough to see it move, seldom enough not to flood a screen reader.
  const now = performance.now();
  if (now - saidprogress < 400) return;
  saidprogress = now;
  saidbefore ??= { text: ui.status.textContent, problem: ui.status.classList.contains('problem') };
  say(`Working: ${done.toLocaleString('en')} of ${total.toLocaleString('en')} steps…`);
}

function move(change) {
  ui.console.setAttribute('aria-busy', 'true');
  return session.move(change);
}

// --- wiring -------------------------------------------------------------------

function openlink() {
  const opened = parselink(location.hash);
  say(opened.problem ?? '', Boolean(opened.problem));
  return move({ type: 'open', entries: opened.entries ?? [] });
}

function wire() {
  ui.form.addEventListener('submit', (event) => {
    event.preventDefault();
    const line = ui.answer.value;
    ui.answer.value = '';
    move({ type: 'lines', lines: [line] });
  });
  ui.answer.addEventListener('paste', (event) => {
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (!/[\r\n]/.test(text)) return;
    event.preventDefault();
    const { value, selectionStart, selectionEnd } = ui.answer;
    const lines = (value.slice(0, selectionStart) + text + value.slice(selectionEnd)).split(
      /\r\n|\r|\n/,
    );
    ui.answer.value = lines.pop();
    move({ type: 'lines', lines });
  });
  ui.endinput.addEventListener('click', () => move({ type: 'end' }));
  ui.startagain.addEventListener('click', () => {
    if (location.hash) history.replaceState(null, '', location.pathname + location.search);
    say('');
    move({ type: 'restart' });
  });
  ui.save.addEventListener('click', () => download(session.run.output(), 'polyadd-output.txt'));
  ui.saveanswers.addEventListener('click', () => {
    const text = answerstext(session.entries, session.shown);
    download(new Blob([text], { type: 'text/plain' }), 'polyadd-answers.txt');
  });
  ui.openanswers.addEventListener('click', () => ui.answersfile.click());
  ui.answersfile.addEventListener('change', async () => {
    const file = ui.answersfile.files[0];
    ui.answersfile.value = '';
    if (!file) return;
    // Busy from the moment the file is chosen: reading it takes a while too.
    ui.console.setAttribute('aria-busy', 'true');
    const lines = parseanswers(await file.text());
    if (location.hash) history.replaceState(null, '', location.pathname + location.search);
    say(`Opened ${file.name}: ${lines.length.toLocaleString('en')} answers.`);
    move({ type: 'open', entries: lines });
  });
  ui.back.addEventListener('click', () => move({ type: 'go', step: session.shown - 1 }));
  ui.forward.addEventListener('click', () => move({ type: 'go', step: session.shown + 1 }));
  ui.steps.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (button) move({ type: 'go', step: Number(button.dataset.step) });
  });
  let scrolling = false;
  ui.steps.addEventListener('scroll', () => {
    if (scrolling) return;
    scrolling = true;
    requestAnimationFrame(() => {
      scrolling = false;
      renderrows();
    });
  });
  window.addEventListener('hashchange', () => openlink());
  // A narrower console (a phone turned, a window resized) wraps more lines:
  // keep its last line, the prompt, in view unless the user scrolled up.
  let pinned = true;
  ui.console.addEventListener('scroll', () => {
    pinned = ui.console.scrollTop + ui.console.clientHeight >= ui.console.scrollHeight - 4;
  });
  new ResizeObserver(() => {
    if (pinned) ui.console.scrollTop = ui.console.scrollHeight;
  }).observe(ui.transcript);
}

async function main() {
  if (location.protocol === 'file:') return; // the static message says what to do
  if (typeof globalThis.createPolyadd !== 'function') {
    say('The program (polyadd.js) did not load; rebuild the site and serve it again.', true);
    return;
  }
  say('Loading the program…');
  let compiled;
  try {
    compiled = await compileProgram('polyadd.wasm');
  } catch (error) {
    say(`The program (polyadd.wasm) did not load: ${error.message}`, true);
    return;
  }
  say('');
  session = new Session(() => new Run(compiled), {
    onchange: render,
    onprogress: progress,
    onproblem: (text) => say(text, true),
  });
  wire();
  await openlink();
  ui.answer.focus();
}

main();
