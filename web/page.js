// The page's start-up and wiring: its controls ask the session (session.js)
// for moves, and what the session shows is put on screen by the console
// view, the step list and the drawing; the status line and the page's own
// questions are here. Everything typed, opened or carried in a link is data,
// and goes into the page as text only.
import { compileProgram, Run } from './program.js';
import { drawlists, drawnothing } from './drawing.js';
import { Session, answerstext, isutf16, parseanswers } from './session.js';
import { stepfacts } from './answered.js';
import { ConsoleView } from './consoleview.js';
import { StepList } from './steplist.js';
import { KeptSessions, salvage } from './keptsessions.js';
import { LinkFlow, dropfragment, stepsof } from './linkflow.js';
import { Panel } from './panel.js';
import { pngpicture, svgpicture } from './picture.js';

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
  keptsessions: $('kept-sessions'),
  kept: $('kept'),
  keptlist: $('kept-list'),
  keptnone: $('kept-none'),
  keptclose: $('kept-close'),
};

// Made at start-up, once the program has loaded.
let session = null;
let panel = null;
let consoleview = null;
let steplist = null;
let links = null;
// A storage the browser bars (its getter throws) is one whose every use
// throws the same: the page says so when it keeps the session, and goes on.
function storage(get) {
  try {
    return get();
  } catch (error) {
    const refuse = () => {
      throw error;
    };
    return { getItem: refuse, setItem: refuse, removeItem: refuse, key: refuse, get length() { return refuse(); } };
  }
}
const kept = new KeptSessions(storage(() => localStorage), storage(() => sessionStorage), location.pathname);
// Set while the session shown is another tab's, opened as this tab began,
// or this tab's own just forgotten: kept only once this tab changes it.
let notmine = false;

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
// focus starts on `harmless` (the choice that loses nothing), so that keys
// typed on regardless never drop anything; it goes back where it was.
function ask(text, choices, harmless) {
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
    (buttons[choices.indexOf(harmless)] ?? buttons.at(-1)).focus();
  });
}

function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const anchor = document.createElement('a');
  anchor.href = url;
  anchor.download = name;
  anchor.click();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// --- what the session shows ------------------------------------------------

function render() {
  const { run, shown, entries } = session;
  if (!run) return;
  const active = document.activeElement;
  consoleview.show(run);

  const label = `The lists after step ${shown}`;
  const view = run.view();
  if (view) drawlists(ui.lists, view, label);
  else drawnothing(ui.lists, label, 'The program has ended, and its lists were released with it.');
  ui.caption.textContent = ui.lists.querySelector('desc').textContent;

  steplist.showstep(active);
  ui.position.textContent = `Step ${shown} of ${entries.length}`;
  const action = session.factsof(shown)?.action ?? null;
  ui.showhow.hidden = !action;
  ui.showhow.dataset.action = action ?? '';
  ui.back.disabled = shown === 0;
  ui.forward.disabled = shown >= entries.length;

  const waiting = !run.finished;
  ui.answer.disabled = !waiting;
  ui.send.disabled = !waiting;
  ui.endinput.disabled = !waiting;
  for (const control of [ui.startagain, ui.save, ui.saveanswers, ui.openanswers, ui.copylink, ui.keptsessions]) {
    control.disabled = false;
  }
  ui.warning.textContent =
    waiting && shown < entries.length
      ? `You are at step ${shown} of ${entries.length}: an answer sent here replaces steps ${shown + 1} to ${entries.length}.`
      : '';
  consoleview.busy = session.busy;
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
    steplist.focusrow(session.shown);
    return;
  }
  const next = {
    back: [ui.forward],
    forward: [ui.back],
  }[active.id] ?? [ui.answer];
  const target = [...next, ui.startagain].find((control) => !control.disabled);
  if (target === ui.startagain && (active === ui.back || active === ui.forward)) steplist.focusrow(session.shown);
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

let startedup = false;
function move(change) {
  consoleview.busy = true;
  if (startedup) notmine = false;
  return session.move(change);
}

// Sends lines or End input; at an earlier step, where they replace the
// later steps, the session before can be brought back.
async function send(change) {
  const before = session.shown < session.entries.length ? { entries: [...session.entries], shown: session.shown } : null;
  await move(change);
  if (!before) return;
  let same = 0;
  while (same < before.entries.length && session.entries[same] === before.entries[same]) same++;
  if (same === before.entries.length) return;
  say(
    `Steps ${same + 1} to ${before.entries.length} were replaced by what was sent at step ${same}. ` +
      `The session of ${stepsof(before.entries.length)} before it can be brought back.`,
    false,
    undoto(before),
  );
}

const undoto = (before) => ({
  name: 'Undo',
  run: () => {
    say('');
    notmine = false;
    move({ type: 'open', entries: before.entries, step: before.shown });
  },
});

// --- the session kept in this browser ---------------------------------------

let storefailed = false;

function store() {
  if (notmine) return;
  try {
    kept.save(session);
    storefailed = false;
  } catch (error) {
    // Full, barred, or too many kept: the page goes on, and says so once.
    if (!storefailed) {
      if (error instanceof RangeError) {
        say(`This session is not kept for a reload: ${error.message} in this browser. Forget one under Kept sessions, or use Save answers.`, true);
      } else {
        say(`This session could not be kept for a reload (${error.name}); Save answers keeps it.`, true);
      }
    }
    storefailed = true;
  }
}

// The dialog Kept sessions: each session kept in this browser, to open in
// this tab or to forget (a classroom's computer is shared).
function listkept() {
  const when = new Intl.DateTimeFormat('en', { dateStyle: 'medium', timeStyle: 'short' });
  const rows = kept.list().map((one) => {
    const item = document.createElement('li');
    const what = `${stepsof(one.entries.length)}, at step ${one.shown}${one.saved ? `, kept ${when.format(one.saved)}` : ''}`;
    const text = document.createElement('span');
    text.textContent = one.mine ? `${what} (this tab's)` : what;
    const open = document.createElement('button');
    open.type = 'button';
    open.textContent = 'Open';
    open.setAttribute('aria-label', `Open the session of ${what}`);
    open.disabled = one.mine;
    open.addEventListener('click', () => {
      ui.kept.close();
      replace({ type: 'open', entries: one.entries, step: one.shown }, 'Opened a kept session.');
    });
    const forget = document.createElement('button');
    forget.type = 'button';
    forget.textContent = 'Forget';
    forget.setAttribute('aria-label', `Forget the session of ${what}`);
    forget.addEventListener('click', () => {
      kept.forget(one.key);
      // This tab's own is kept again only once it changes.
      if (one.mine) notmine = true;
      listkept();
      ui.keptclose.focus();
    });
    item.append(text, ' ', open, ' ', forget);
    return item;
  });
  ui.keptlist.replaceChildren(...rows);
  ui.keptnone.hidden = rows.length > 0;
}

// This tab's kept session could not be read: it is kept aside, and can be
// downloaded, as an answers file where its answers can be found.
function tellunread({ text, problem }) {
  const { answers, text: contents } = salvage(text);
  say(`The session kept in this tab could not be opened (${problem}); it is kept aside, untouched.`, true, {
    name: answers ? 'Download its answers' : 'Download it',
    run: () =>
      download(new Blob([contents], { type: 'text/plain' }), answers ? 'polyadd-unread-answers.txt' : 'polyadd-unread-session.txt'),
  });
}

// Drops the session for another, and offers it back.
function replace(change, what) {
  const before = { entries: [...session.entries], shown: session.shown };
  notmine = false;
  const done = move(change);
  if (before.entries.length > 0) {
    say(`${what} The session of ${stepsof(before.entries.length)} before it can be brought back.`, false, undoto(before));
  } else {
    say(what);
  }
  return done;
}

// --- wiring -------------------------------------------------------------------

async function showhow(step, action, opener = () => ui.steps.querySelector(`button[data-how="${step}"]`), part = 0) {
  try {
    await panel.open(session.entries, step, action, opener, part);
  } catch (error) {
    say(`Show how did not work: ${error.message ?? error}`, true);
  }
}

function wire() {
  ui.form.addEventListener('submit', (event) => {
    event.preventDefault();
    const line = ui.answer.value;
    ui.answer.value = '';
    send({ type: 'lines', lines: [line] });
  });
  ui.answer.addEventListener('paste', (event) => {
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (!/[\r\n]/.test(text)) return;
    event.preventDefault();
    const { value, selectionStart, selectionEnd } = ui.answer;
    const lines = (value.slice(0, selectionStart) + text + value.slice(selectionEnd)).split(/\r\n|\r|\n/);
    ui.answer.value = lines.pop();
    send({ type: 'lines', lines });
  });
  ui.endinput.addEventListener('click', () => send({ type: 'end' }));
  ui.keptsessions.addEventListener('click', () => {
    listkept();
    ui.kept.showModal();
    ui.keptclose.focus();
  });
  ui.keptclose.addEventListener('click', () => ui.kept.close());
  ui.kept.addEventListener('close', () => ui.keptsessions.focus());
  ui.startagain.addEventListener('click', async () => {
    if (location.hash) dropfragment();
    // Nothing to drop: the Undo offered before stays.
    if (session.entries.length === 0 && !session.busy) {
      if (!ui.answer.disabled) ui.answer.focus();
      return;
    }
    if (session.entries.length > 1) {
      const choice = await ask(
        `Start again? This drops the session of ${stepsof(session.entries.length)}; Undo brings it back.`,
        ['Drop the session', 'Cancel'],
        'Cancel',
      );
      if (choice !== 'Drop the session') return;
    }
    say('');
    replace({ type: 'restart' }, 'Started again.');
  });
  ui.copylink.addEventListener('click', () => links.copy());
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
    consoleview.busy = true;
    const bytes = new Uint8Array(await file.arrayBuffer());
    // Refused as the native program refuses it: read as UTF-8, every other
    // byte would be a NUL. The session shown stays.
    if (isutf16(bytes)) {
      consoleview.busy = session.busy;
      say(`${file.name} is UTF-16 text, which the program does not read: save it as UTF-8 (in Notepad, Save As, Encoding UTF-8) and open it again.`, true);
      return;
    }
    const lines = parseanswers(new TextDecoder().decode(bytes));
    if (location.hash) dropfragment();
    say('');
    replace({ type: 'open', entries: lines }, `Opened ${file.name}: ${lines.length.toLocaleString('en')} answers.`);
  });
  ui.back.addEventListener('click', () => move({ type: 'go', step: session.shown - 1 }));
  ui.forward.addEventListener('click', () => move({ type: 'go', step: session.shown + 1 }));
  // The drawing shown: the panel's while it is open, with the statement,
  // its sentence and its line of code written above it.
  const shown = () =>
    panel.isopen
      ? [$('how-lists'), `polyadd-step-${panel.step}-statement-${panel.at}`, panel.caption()]
      : [ui.lists, `polyadd-step-${session.shown}`, []];
  ui.savesvg.addEventListener('click', () => {
    const [svg, name, caption] = shown();
    download(new Blob([svgpicture(svg, caption)], { type: 'image/svg+xml' }), `${name}.svg`);
  });
  ui.savepng.addEventListener('click', async () => {
    const [svg, name, caption] = shown();
    try {
      download(await pngpicture(svg, caption), `${name}.png`);
    } catch (error) {
      say(`Save picture did not work: ${error.message}`, true);
    }
  });
  window.addEventListener('beforeprint', () => {
    if (!session.run) return;
    consoleview.showall(session.run);
    steplist.print(true);
  });
  window.addEventListener('afterprint', () => {
    if (!session.run) return;
    consoleview.rebuild(session.run);
    steplist.print(false);
  });
  ui.showhow.addEventListener('click', () => showhow(session.shown, ui.showhow.dataset.action, () => ui.showhow));
  window.addEventListener('hashchange', () => links.open());
  window.addEventListener('pagehide', () => {
    if (session.run) store();
  });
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
  // Meanwhile, a tab the browser duplicated finds out that its session is
  // its original's, and takes one of its own.
  let claimed = Promise.resolve();
  try {
    claimed = kept.claim(new BroadcastChannel(`polyadd:tabs:${location.pathname}`));
  } catch {
    // no channel: a duplicated tab shares its original's key
  }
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
    readfacts: stepfacts,
    onchange: render,
    onprogress: progress,
    onproblem: (text) => {
      say(text, true);
      // What is left to do once the program has ended.
      if (session.run?.finished) setTimeout(() => ui.startagain.focus());
    },
  });
  panel = new Panel(compiled, () => render(), () => session.hold());
  consoleview = new ConsoleView(ui.console, ui.transcript);
  steplist = new StepList(ui.steps, session, {
    go: (step) => move({ type: 'go', step }),
    showhow: (step, action, part) =>
      showhow(step, action, () => ui.steps.querySelector(`button[data-how="${step}"][data-part="${part}"]`), part),
  });
  links = new LinkFlow({
    session,
    panel,
    say,
    ask,
    move,
    replace,
    showhow,
    busy: () => (consoleview.busy = true),
    idle: () => (consoleview.busy = session.busy),
    own: () => (notmine = false),
    linkfield: ui.link,
    saveanswers: ui.saveanswers,
    showhowbutton: ui.showhow,
  });
  wire();
  await claimed;
  const keptsession = kept.load();
  notmine = keptsession !== null && keptsession.key !== kept.key;
  if (kept.unread) tellunread(kept.unread);
  await links.open(keptsession);
  startedup = true;
  if (!ui.ask.open && !document.activeElement?.closest?.('#ask')) {
    if (!ui.answer.disabled) ui.answer.focus();
    else ui.startagain.focus();
  }
}

main();
