// The page's start-up and wiring: its controls ask the session (session.js)
// for moves, and what the session shows is put on screen by the session's
// view (the console, the drawing, the step list); the status line, the
// page's questions, Undo, keeping the session and the link flow are modules
// of their own. Everything typed, opened or carried in a link is data, and
// goes into the page as text only.
import { compileProgram, Run } from './program.js';
import { Session, answerstext, isutf16, parseanswers } from './session.js';
import { stepfacts } from './answered.js';
import { ConsoleView } from './consoleview.js';
import { StepList } from './steplist.js';
import { KeptSessions } from './keptsessions.js';
import { Keeping } from './keeping.js';
import { KeptDialog } from './keptdialog.js';
import { LinkFlow, dropfragment, stepsof } from './linkflow.js';
import { Panel } from './panel.js';
import { pngpicture, svgpicture } from './picture.js';
import { StatusLine } from './statusline.js';
import { Question } from './question.js';
import { SessionView } from './sessionview.js';
import { Undo } from './undo.js';
import { download, largeoutput, savepiecebypiece, sizetext } from './download.js';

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
  stop: $('stop'),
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
  showhowmore: $('show-how-more'),
  savesvg: $('save-svg'),
  savepng: $('save-png'),
  keptsessions: $('kept-sessions'),
  kept: $('kept'),
  keptlist: $('kept-list'),
  keptnone: $('kept-none'),
  keptclose: $('kept-close'),
};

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
// Where typing goes on: the answer, or Start again once the program ended.
const home = () => (ui.answer.disabled ? ui.startagain.focus() : ui.answer.focus());
const status = new StatusLine(ui.status, ui.action, home, ui.stop);
const say = (...args) => status.say(...args);
const question = new Question(ui.ask, ui.asktext, ui.askchoices, home);
const ask = (...args) => question.ask(...args);

// The page's controls, each asking the module that does what it says.
function wire({ session, panel, consoleview, steplist, links, undo, move, showhow }) {
  ui.form.addEventListener('submit', (event) => {
    event.preventDefault();
    const line = ui.answer.value;
    ui.answer.value = '';
    undo.send({ type: 'lines', lines: [line] });
  });
  ui.answer.addEventListener('paste', (event) => {
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (!/[\r\n]/.test(text)) return;
    event.preventDefault();
    const { value, selectionStart, selectionEnd } = ui.answer;
    const lines = (value.slice(0, selectionStart) + text + value.slice(selectionEnd)).split(/\r\n|\r|\n/);
    ui.answer.value = lines.pop();
    undo.send({ type: 'lines', lines });
  });
  ui.endinput.addEventListener('click', () => undo.send({ type: 'end' }));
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
    undo.replace({ type: 'restart' }, 'Started again.');
  });
  ui.copylink.addEventListener('click', () => links.copy());
  // One Save output at a time: a second press while the program writes the
  // output again would start a second run and ask for a second file.
  let saving = false;
  ui.save.addEventListener('click', async () => {
    if (saving) return;
    saving = true;
    try {
      // Output too large for the run to keep is written again: into a file
      // as it comes, where the browser can write one so.
      if (!session.keptoutput()) {
        const saved = await savepiecebypiece('polyadd-output.txt', (write) => session.writeagain(write));
        if (saved === 'stopped') say('Save output was stopped: nothing was saved.');
        else if (saved) say(`Saved the output, ${sizetext(saved.size)}, as ${saved.name}.`);
        if (saved !== undefined) return;
      }
      const output = await session.output();
      if (output === null) {
        say('Save output was stopped: nothing was saved.');
        return;
      }
      download(output, 'polyadd-output.txt');
      const large = largeoutput(output.size);
      if (large) say(large);
    } catch (error) {
      // The file's own errors (no room, no permission) are not the page's.
      const failure = error?.failure ?? error;
      const cause =
        failure instanceof DOMException ? `the file could not be written: ${failure.message}` : `the page failed (${error.message ?? error})`;
      say(`Save output did not work: ${cause}.`, true);
    } finally {
      saving = false;
    }
  });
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
    undo.replace({ type: 'open', entries: lines }, `Opened ${file.name}: ${lines.length.toLocaleString('en')} answers.`);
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
  // The Show how of a line's later actions.
  ui.showhowmore.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    const part = Number(button.dataset.part);
    showhow(session.shown, button.dataset.action, () => ui.showhowmore.querySelector(`button[data-part="${part}"]`) ?? ui.showhow, part);
  });
  ui.stop.addEventListener('click', async () => {
    const undoing = status.action;
    if (!session.stop()) return;
    await session.work;
    // A paste stopped says so itself; an opening stopped leaves steps to run.
    if (!session.unfinished) return;
    const left = session.entries.length - session.shown;
    say(
      `Stopped at step ${session.shown.toLocaleString('en')} of ${session.entries.length.toLocaleString('en')}: ` +
        `all ${stepsof(session.entries.length)} are kept, ` +
        `the last ${left === 1 ? 'one' : left.toLocaleString('en')} not run yet (Forward or a later step runs them).`,
      false,
      undoing,
    );
  });
  window.addEventListener('hashchange', () => links.open());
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
  const kept = new KeptSessions(storage(() => localStorage), storage(() => sessionStorage), location.pathname);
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
  let view = null;
  let keeping = null;
  const render = () => {
    if (!session.run) return;
    view.show();
    if (!session.busy) keeping.store();
  };
  const session = new Session((options) => new Run(compiled, options), {
    readfacts: stepfacts,
    onchange: render,
    onprogress: (done, total, detail) => {
      status.progress(done, total, detail);
      if (done !== null) view.working();
    },
    // The page failed, not the program: every answer is kept, and the
    // session is stored as not all run, which a reload does not reopen
    // without asking.
    onfailure: (error) => {
      const count = session.entries.length;
      say(
        `The page failed (${error?.name ?? 'Error'}: ${String(error?.message ?? error).split('\n')[0]}), not the program: ` +
          `all ${count.toLocaleString('en')} answers are kept, at step ${session.shown}. Save them, then reload the page to try again.`,
        true,
        {
          name: 'Save all answers',
          run: () => download(new Blob([answerstext(session.entries)], { type: 'text/plain' }), 'polyadd-answers.txt'),
        },
      );
    },
    onproblem: (text) => {
      say(text, true);
      // What is left to do once the program has ended.
      if (session.run?.finished) setTimeout(() => ui.startagain.focus());
    },
  });
  keeping = new Keeping(kept, session, {
    say,
    download,
    open: (one) => undo.replace({ type: 'open', entries: one.entries, step: one.shown }, 'Opened the session kept.'),
  });
  const panel = new Panel(compiled, () => render(), () => session.hold());
  const consoleview = new ConsoleView(ui.console, ui.transcript);
  // Every move shows the console busy until it is done; once the page has
  // started, a move makes the session shown this tab's own.
  let startedup = false;
  const move = (change) => {
    consoleview.busy = true;
    if (startedup) keeping.own();
    return session.move(change);
  };
  const undo = new Undo({ session, move, say, own: () => keeping.own() });
  const showhow = async (step, action, opener = () => ui.steps.querySelector(`button[data-how="${step}"]`), part = 0) => {
    try {
      await panel.open(session.entries, step, action, opener, part);
    } catch (error) {
      say(`Show how did not work: ${error.message ?? error}`, true);
    }
  };
  const steplist = new StepList(ui.steps, session, {
    go: (step) => move({ type: 'go', step }),
    showhow: (step, action, part) =>
      showhow(step, action, () => ui.steps.querySelector(`button[data-how="${step}"][data-part="${part}"]`), part),
  });
  view = new SessionView(ui, session, consoleview, steplist);
  const links = new LinkFlow({
    session,
    panel,
    say,
    ask,
    move,
    replace: (change, what) => undo.replace(change, what),
    showhow,
    busy: () => (consoleview.busy = true),
    idle: () => (consoleview.busy = session.busy),
    own: () => keeping.own(),
    linkfield: ui.link,
    saveanswers: ui.saveanswers,
    showhowbutton: ui.showhow,
  });
  new KeptDialog(ui, kept, keeping, (one) =>
    undo.replace({ type: 'open', entries: one.entries, step: one.shown }, 'Opened a kept session.'),
  );
  wire({ session, panel, consoleview, steplist, links, undo, move, showhow });
  window.addEventListener('pagehide', () => {
    if (session.run) keeping.store();
  });
  await claimed;
  const keptsession = keeping.load();
  await links.open(keptsession);
  startedup = true;
  if (!question.open && !document.activeElement?.closest?.('#ask')) {
    if (!ui.answer.disabled) ui.answer.focus();
    else ui.startagain.focus();
  }
}

main();
