// The page's wiring: its controls ask the session (session.js) for moves,
// and what the session shows is put on screen here, the console and the
// step list only as far as they are in view. Everything typed, opened or
// carried in a link is data, and goes into the page as text only.
import { compileProgram, Run } from './program.js';
import { drawlists, drawnothing } from './drawing.js';
import { Session, answerstext, endofinput, entrytext, parseanswers } from './session.js';
import { decodelink, encodelink, fits } from './link.js';
import { righttoleft, visible, visibleparts } from './visible.js';
import { Answered } from './answered.js';
import { actionof } from './howitworks.js';
import { Panel } from './panel.js';
import { pngpicture, svgpicture } from './picture.js';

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
  copylink: $('copy-link'),
  link: $('link'),
  action: $('status-action'),
  warning: $('branch-warning'),
  ask: $('ask'),
  asktext: $('ask-text'),
  askchoices: $('ask-choices'),
  lists: $('lists'),
  caption: $('lists-caption'),
  back: $('back'),
  forward: $('forward'),
  position: $('step-position'),
  steps: $('steps'),
  showhow: $('show-how'),
  savesvg: $('save-svg'),
  savepng: $('save-png'),
};

let session = null;
let panel = null;
let printing = false; // every row and the whole transcript, for the printer

// The status line, with at most one thing to do about it ({ name, run }).
function say(text, problem = false, action = null) {
  ui.status.textContent = text;
  ui.status.classList.toggle('problem', problem);
  ui.action.hidden = !action;
  ui.action.textContent = action?.name ?? '';
  ui.action.onclick = action
    ? () => {
        ui.action.hidden = true;
        ui.answer.disabled ? ui.startagain.focus() : ui.answer.focus();
        action.run();
      }
    : null;
}

// Asks in the page (not window.confirm, which a page can be barred from),
// and resolves to the name of the button chosen, or null on Escape. The
// focus goes back where it was.
function ask(text, choices) {
  const before = document.activeElement;
  ui.asktext.textContent = text;
  return new Promise((resolve) => {
    const buttons = choices.map((name) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = name;
      button.addEventListener('click', () => ui.ask.close(name));
      return button;
    });
    ui.askchoices.replaceChildren(...buttons);
    ui.ask.returnValue = '';
    ui.ask.addEventListener(
      'close',
      () => {
        if (before && before !== document.body && before.isConnected && !before.disabled) before.focus();
        else ui.answer.disabled ? ui.startagain.focus() : ui.answer.focus();
        resolve(ui.ask.returnValue || null);
      },
      { once: true },
    );
    ui.ask.showModal();
    buttons[0].focus();
  });
}

// Answers shown as what was sent: invisible and direction-changing
// characters by their code, right-to-left text left to right and isolated.
function answernodes(text) {
  const nodes = visibleparts(text).map((part) => {
    if (part.code === undefined) return document.createTextNode(part.text);
    const span = document.createElement('span');
    span.className = 'code';
    span.textContent = part.text;
    return span;
  });
  if (!righttoleft(text)) return nodes;
  const span = document.createElement('span');
  span.className = 'ltr';
  span.dir = 'ltr';
  span.append(...nodes);
  return [span];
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
  if (segment.kind === 'echo') {
    const line = text.endsWith('\n') ? text.slice(0, -1) : text;
    span.append(...answernodes(line), line === text ? '' : '\n');
  } else {
    span.textContent = text;
  }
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
// The step that has the list's one tab stop (a roving tabindex).
let focusstep = 0;

// What each run's lines answered, and what was learned of steps past the
// one shown (from a run that was there), for as long as they stand.
const answeredof = new WeakMap();
const learned = new Map();

function promptsfor(step) {
  const { run, shown, entries } = session;
  if (step === 0 || entries[step - 1] === endofinput) return null;
  if (step > shown || !run) return learned.get(step) ?? null;
  if (!answeredof.has(run)) answeredof.set(run, new Answered());
  const prompts = answeredof.get(run).prompts(step, run.transcript);
  if (prompts) learned.set(step, prompts);
  return prompts;
}

// What step `step`'s action was (howitworks.js's actionof), from what the
// program wrote for it, once a run has been there.
const actions = new Map();
function actionfor(step) {
  const { run, shown, entries } = session;
  if (step === 0 || entries[step - 1] === endofinput) return null;
  if (actions.has(step) || step > shown || !run) return actions.get(step) ?? null;
  if (!answeredof.has(run)) answeredof.set(run, new Answered());
  const written = answeredof.get(run).written(step, run.transcript);
  if (written === null) return null;
  const action = actionof(written);
  actions.set(step, action);
  return action;
}

function steprow(step, entry, shown, count) {
  const item = document.createElement('li');
  item.value = step;
  item.setAttribute('aria-setsize', count);
  item.setAttribute('aria-posinset', step + 1);
  if (step > shown) item.className = 'later';
  const button = document.createElement('button');
  button.type = 'button';
  button.tabIndex = step === focusstep ? 0 : -1;
  const text = step === 0 ? 'Start' : entrytext(entry);
  const typed = step > 0 && entry !== endofinput;
  if (typed) button.append(...answernodes(text));
  else button.textContent = text;
  button.dataset.step = step;
  const name = typed ? visible(text) : text;
  button.setAttribute('aria-label', `Step ${step}: ${name === '' ? '(empty line)' : name}`);
  if (step === shown) button.setAttribute('aria-current', 'step');
  item.append(button);
  const action = step > 0 && panel ? actionfor(step) : null;
  if (action) {
    const how = document.createElement('button');
    how.type = 'button';
    how.className = 'showhow';
    how.textContent = 'Show how';
    // The list stays one tab stop: from the keyboard, the controls' Show how.
    how.tabIndex = -1;
    how.dataset.how = step;
    how.dataset.action = action;
    how.setAttribute('aria-label', `Show how step ${step} works`);
    item.append(how);
  }
  const prompts = step > 0 ? promptsfor(step) : null;
  if (prompts?.length) {
    const answers = document.createElement('span');
    answers.className = 'prompts';
    answers.id = `step-prompts-${step}`;
    answers.textContent = `answers ${prompts.join(', ')}`;
    answers.title = answers.textContent; // in full where the row cuts it short
    button.setAttribute('aria-describedby', answers.id);
    item.append(answers);
  }
  return item;
}

function renderrows() {
  const { entries, shown } = session;
  const count = entries.length + 1;
  focusstep = Math.min(focusstep, count - 1);
  if (!rowheight) {
    ui.steps.replaceChildren(steprow(0, null, shown, count));
    rowheight = ui.steps.firstChild.getBoundingClientRect().height || 32;
  }
  const inview = Math.ceil(ui.steps.clientHeight / rowheight) + 1;
  const first = printing ? 0 : Math.max(0, Math.floor(ui.steps.scrollTop / rowheight) - overscan);
  const last = printing ? count : Math.min(count, first + inview + 2 * overscan);
  const rows = [];
  for (let step = first; step < last; step++) rows.push(steprow(step, entries[step - 1], shown, count));
  // The rows not drawn keep their room, so the scroll bar tells the truth.
  ui.steps.style.setProperty('--before', `${first * rowheight}px`);
  ui.steps.style.setProperty('--after', `${(count - last) * rowheight}px`);
  // Redrawn rows are new buttons: the one that had the focus passes it on.
  const focused = ui.steps.contains(document.activeElement) ? document.activeElement.dataset.step : null;
  ui.steps.replaceChildren(...rows);
  if (focused !== null) ui.steps.querySelector(`button[data-step="${focused}"]`)?.focus({ preventScroll: true });
  // With the tab stop out of the rows drawn, the first row drawn takes it.
  if (!ui.steps.querySelector('button[tabindex="0"]')) ui.steps.querySelector('button')?.setAttribute('tabindex', '0');
}

// Moves the list's focus to `step`, drawing its row first.
function focusrow(step) {
  const target = Math.max(0, Math.min(step, session.entries.length));
  focusstep = target;
  revealstep(target);
  renderrows();
  focusstep = target;
  ui.steps.querySelector(`button[data-step="${target}"]`)?.focus();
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
  const active = document.activeElement;
  const pinned = ui.console.scrollTop + ui.console.clientHeight >= ui.console.scrollHeight - 4;
  const before = shownconsole.run;
  updateconsole(run);
  if (pinned || before !== run) ui.console.scrollTop = ui.console.scrollHeight;

  const label = `The lists after step ${shown}`;
  const view = run.view();
  if (view) drawlists(ui.lists, view, label);
  else drawnothing(ui.lists, label, 'The program has ended, and its lists were released with it.');
  ui.caption.textContent = ui.lists.querySelector('desc').textContent;

  if (!ui.steps.contains(active)) focusstep = shown;
  renderrows();
  revealstep(shown);
  renderrows();
  ui.position.textContent = `Step ${shown} of ${entries.length}`;
  const action = actionfor(shown);
  ui.showhow.hidden = !action;
  ui.showhow.dataset.action = action ?? '';
  ui.back.disabled = shown === 0;
  ui.forward.disabled = shown >= entries.length;

  const waiting = !run.finished;
  ui.answer.disabled = !waiting;
  ui.send.disabled = !waiting;
  ui.endinput.disabled = !waiting;
  for (const control of [ui.startagain, ui.save, ui.saveanswers, ui.openanswers, ui.copylink]) {
    control.disabled = false;
  }
  ui.warning.textContent =
    waiting && shown < entries.length
      ? `You are at step ${shown} of ${entries.length}: an answer sent here replaces steps ${shown + 1} to ${entries.length}.`
      : '';
  ui.console.setAttribute('aria-busy', session.busy ? 'true' : 'false');
  keepfocus(active);
  if (!session.busy) store();
}

// The focus never falls to the page: a control that has just been disabled
// hands it to the nearest one that does the same kind of thing.
function keepfocus(active) {
  if (!active || active === document.body || ui.ask.open) return;
  const lost = active.disabled || !active.isConnected || document.activeElement === document.body;
  if (!lost) return;
  if (ui.steps.contains(active) || !active.isConnected) {
    focusrow(session.shown);
    return;
  }
  const next = {
    back: [ui.forward],
    forward: [ui.back],
  }[active.id] ?? [ui.answer];
  const target = [...next, ui.startagain].find((control) => !control.disabled);
  if (target === ui.startagain && (active === ui.back || active === ui.forward)) focusrow(session.shown);
  else target.focus();
}

let saidprogress = 0;
let saidbefore = null;
function progress(done, total) {
  if (done === null) {
    // Put back what was said before, unless something was said since.
    if (saidbefore !== null && ui.status.textContent === saidbefore.progress) {
      ui.status.textContent = saidbefore.text;
      ui.status.classList.toggle('problem', saidbefore.problem);
    }
    saidprogress = 0;
    saidbefore = null;
    return;
  }
  // Often enough to see it move, seldom enough not to flood a screen reader.
  const now = performance.now();
  if (now - saidprogress < 400) return;
  saidprogress = now;
  saidbefore ??= { text: ui.status.textContent, problem: ui.status.classList.contains('problem') };
  // The status line's action, if any (Undo), stays.
  saidbefore.progress = `Working: ${done.toLocaleString('en')} of ${total.toLocaleString('en')} steps…`;
  ui.status.textContent = saidbefore.progress;
  ui.status.classList.remove('problem');
}

function move(change) {
  ui.console.setAttribute('aria-busy', 'true');
  // What was learned of later steps stands only while they do.
  if (change.type === 'open' || change.type === 'restart') {
    learned.clear();
    actions.clear();
  } else if (change.type === 'lines' || change.type === 'end') {
    for (const step of learned.keys()) if (step > session.shown) learned.delete(step);
    for (const step of actions.keys()) if (step > session.shown) actions.delete(step);
  }
  return session.move(change);
}

// --- the session kept in this browser ---------------------------------------

// Under the page's own path, so that two copies of the page on one site keep
// sessions of their own; it never leaves the browser.
const storekey = `polyadd:session:${location.pathname}`;
let storefailed = false;

function store() {
  const { entries, shown } = session;
  try {
    localStorage.setItem(storekey, JSON.stringify({ entries, shown }));
    storefailed = false;
  } catch (error) {
    // Full, or barred: the page goes on, and says so once.
    if (!storefailed) {
      say(`This session could not be kept for a reload (${error.name}); Save answers keeps it.`, true);
    }
    storefailed = true;
  }
}

// The session kept, as { entries, shown }, or null.
function stored() {
  try {
    const kept = JSON.parse(localStorage.getItem(storekey));
    const { entries, shown } = kept ?? {};
    const valid =
      Array.isArray(entries) &&
      entries.every((entry, index) => typeof entry === 'string' || (entry === endofinput && index === entries.length - 1)) &&
      Number.isInteger(shown) && shown >= 0 && shown <= entries.length;
    return valid ? { entries, shown } : null;
  } catch {
    return null;
  }
}

const stepsof = (count) => `${count.toLocaleString('en')} ${count === 1 ? 'step' : 'steps'}`;

// Drops the session for another, and offers it back.
function replace(change, what) {
  const before = { entries: [...session.entries], shown: session.shown };
  const done = move(change);
  if (before.entries.length > 0) {
    say(`${what} The session of ${stepsof(before.entries.length)} before it can be brought back.`, false, {
      name: 'Undo',
      run: () => {
        say('');
        move({ type: 'open', entries: before.entries, step: before.shown });
      },
    });
  }
  return done;
}

// --- links ------------------------------------------------------------------------

const dropfragment = () => history.replaceState(null, '', location.pathname + location.search);

// Opens the link in the address, if any; a session kept here is only
// replaced when the user says so.
// A link with a statement opens the panel on its step, once it is shown.
async function intopanel(moved, opened) {
  await moved;
  if (opened.how === undefined) return;
  await session.work;
  const action = session.shown === opened.step ? actionfor(opened.step) : null;
  if (!action) {
    say(`The link names a statement of step ${opened.step}, which entered no term, listed nothing and added nothing.`, true);
    return;
  }
  await showhow(opened.step, action, () => ui.showhow);
  await panel.go(opened.how);
  if (panel.at !== opened.how) say(`Step ${opened.step} has ${panel.at} statements; the panel shows the last.`, true);
}

async function openlink(kept = null) {
  const hash = location.hash;
  if (hash === '' || hash === '#') {
    if (kept) return move({ type: 'open', entries: kept.entries, step: kept.shown });
    return move({ type: 'restart' });
  }
  ui.console.setAttribute('aria-busy', 'true');
  const opened = await decodelink(hash);
  // A reload opens what is kept, not the link again.
  dropfragment();
  const current = kept ?? (session.entries.length ? { entries: session.entries, shown: session.shown } : null);
  const open = () => {
    if (opened.problem) return null;
    return { type: 'open', entries: [...opened.lines, ...(opened.ended ? [endofinput] : [])], step: opened.step };
  };
  const change = open();
  if (!change) {
    say(
      current ? `${opened.problem} The session kept here is open instead.` : `${opened.problem} An empty session is open instead.`,
      true,
    );
    return current ? move({ type: 'open', entries: current.entries, step: current.shown }) : move({ type: 'restart' });
  }
  const same =
    current && current.entries.length === change.entries.length && current.entries.every((entry, index) => entry === change.entries[index]);
  if (!current || current.entries.length === 0 || same) {
    say('');
    return intopanel(move(change), opened);
  }
  if (kept) await move({ type: 'open', entries: kept.entries, step: kept.shown });
  const choice = await ask(
    `This link opens a session of ${stepsof(change.entries.length)}, at step ${change.step}. ` +
      `The page has a session of ${stepsof(current.entries.length)} of its own. Open the link in its place?`,
    ['Open the link', 'Keep this session'],
  );
  if (choice === 'Open the link') return intopanel(replace(change, 'Opened the link.'), opened);
  say('Kept this session; the link was not opened.');
  return session.work;
}

// The link to the step shown, in the field and on the clipboard.
async function copylink() {
  const { entries, shown } = session;
  const ended = entries.at(-1) === endofinput;
  const lines = ended ? entries.slice(0, -1) : [...entries];
  // From the panel, the link opens it again at the statement shown.
  const wanted = { lines, ended, step: panel.isopen ? panel.step : shown, ...(panel.isopen ? { how: panel.at } : {}) };
  if (!(await fits(wanted))) {
    ui.link.value = '';
    say(
      `This session (${stepsof(entries.length)}) is too long for a link that opens again: use Save answers to share it.`,
      true,
    );
    ui.saveanswers.focus();
    return;
  }
  const link = location.origin + location.pathname + location.search + (await encodelink(wanted));
  ui.link.value = link;
  try {
    await navigator.clipboard.writeText(link);
    const where = wanted.how === undefined ? '' : ` at statement ${wanted.how} in How it works`;
    say(`Copied the link to step ${wanted.step} of ${entries.length}${where} (${link.length.toLocaleString('en')} characters).`);
  } catch {
    ui.link.focus();
    ui.link.select();
    say('The browser did not let the page copy the link: it is selected in the field Link, to copy from there.');
  }
}

// --- wiring -------------------------------------------------------------------

async function showhow(step, action, opener = () => ui.steps.querySelector(`button[data-how="${step}"]`)) {
  try {
    await panel.open(session.entries, step, action, opener);
  } catch (error) {
    say(`Show how did not work: ${error.message ?? error}`, true);
  }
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
  ui.startagain.addEventListener('click', async () => {
    if (location.hash) dropfragment();
    if (session.entries.length > 1) {
      const choice = await ask(
        `Start again? This drops the session of ${stepsof(session.entries.length)}; Undo brings it back.`,
        ['Drop the session', 'Cancel'],
      );
      if (choice !== 'Drop the session') return;
    }
    say('');
    replace({ type: 'restart' }, 'Started again.');
  });
  ui.copylink.addEventListener('click', () => copylink());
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
    if (location.hash) dropfragment();
    say(`Opened ${file.name}: ${lines.length.toLocaleString('en')} answers.`);
    move({ type: 'open', entries: lines });
  });
  ui.back.addEventListener('click', () => move({ type: 'go', step: session.shown - 1 }));
  ui.forward.addEventListener('click', () => move({ type: 'go', step: session.shown + 1 }));
  ui.steps.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    if (button.dataset.how) {
      showhow(Number(button.dataset.how), button.dataset.action);
      return;
    }
    focusstep = Number(button.dataset.step);
    move({ type: 'go', step: focusstep });
  });
  // The drawing shown: the panel's while it is open.
  const shown = () => (panel.isopen ? [$('how-lists'), `polyadd-step-${panel.step}-statement-${panel.at}`] : [ui.lists, `polyadd-step-${session.shown}`]);
  ui.savesvg.addEventListener('click', () => {
    const [svg, name] = shown();
    download(new Blob([svgpicture(svg)], { type: 'image/svg+xml' }), `${name}.svg`);
  });
  ui.savepng.addEventListener('click', async () => {
    const [svg, name] = shown();
    try {
      download(await pngpicture(svg), `${name}.png`);
    } catch (error) {
      say(`Save picture did not work: ${error.message}`, true);
    }
  });
  window.addEventListener('beforeprint', () => {
    if (!session.run) return;
    printing = true;
    ui.transcript.replaceChildren(...session.run.transcript.map((segment) => segmentnode(segment, segment.text)));
    renderrows();
  });
  window.addEventListener('afterprint', () => {
    printing = false;
    if (!session.run) return;
    rebuildconsole(session.run);
    renderrows();
  });
  ui.showhow.addEventListener('click', () => showhow(session.shown, ui.showhow.dataset.action, () => ui.showhow));
  ui.steps.addEventListener('focusin', (event) => {
    const step = event.target.dataset?.step;
    if (step !== undefined) focusstep = Number(step);
  });
  // One tab stop for the whole list; the arrows, Page Up and Down, Home and
  // End move within it.
  ui.steps.addEventListener('keydown', (event) => {
    const page = Math.max(1, Math.floor(ui.steps.clientHeight / (rowheight || 32)) - 1);
    const to = {
      ArrowUp: focusstep - 1,
      ArrowDown: focusstep + 1,
      PageUp: focusstep - page,
      PageDown: focusstep + page,
      Home: 0,
      End: session.entries.length,
    }[event.key];
    if (to === undefined || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    focusrow(to);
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
  window.addEventListener('pagehide', () => {
    if (session.run) store();
  });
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

// A failed load says what went wrong in one line, with a way to retry: a
// reload, which fetches polyadd.js and polyadd.wasm again (the session is
// kept meanwhile).
function failed(text) {
  ui.console.setAttribute('aria-busy', 'false');
  say(text, true, { name: 'Try again', run: () => location.reload() });
  ui.action.focus();
}

// Instantiates the program once, as every run will: a polyadd.js that does
// not fit polyadd.wasm (one kept in a cache, the other newer) fails here,
// where a run would wait forever.
function tryprogram(compiled) {
  return new Promise((resolve, reject) => {
    const none = () => null;
    Promise.resolve(
      globalThis.createPolyadd({
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance), reject);
          return {};
        },
        print() {},
        printErr() {},
        polyaddRead: none,
        polyaddHasInput: () => false,
        polyaddTake: none,
        polyaddWrite() {},
      }),
    ).then((module) => {
      if (typeof module.ccall !== 'function' || typeof module._polyaddview !== 'function') {
        reject(new Error('polyadd.js and polyadd.wasm are of different builds'));
      } else {
        resolve();
      }
    }, reject);
  });
}

async function main() {
  if (location.protocol === 'file:') return; // the static message says what to do
  if (typeof globalThis.createPolyadd !== 'function') {
    failed('The program (polyadd.js) did not load; rebuild the site and serve it again.');
    return;
  }
  say('Loading the program…');
  let compiled;
  try {
    compiled = await compileProgram('polyadd.wasm');
  } catch (error) {
    failed(`The program (polyadd.wasm) did not load: ${error.message}`);
    return;
  }
  try {
    await tryprogram(compiled);
  } catch (error) {
    failed(`The program did not start (${String(error.message ?? error).split('\n')[0]}); polyadd.js and polyadd.wasm may be of different builds.`);
    return;
  }
  say('');
  session = new Session(() => new Run(compiled), {
    onchange: render,
    onprogress: progress,
    onproblem: (text) => {
      say(text, true);
      // What is left to do once the program has ended.
      if (session.run?.finished) setTimeout(() => ui.startagain.focus());
    },
  });
  panel = new Panel(compiled, () => render(), () => session.hold());
  wire();
  await openlink(stored());
  if (!ui.ask.open && !document.activeElement?.closest?.('#ask')) {
    if (!ui.answer.disabled) ui.answer.focus();
    else ui.startagain.focus();
  }
}

main();
