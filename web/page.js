// The page around the program: a console to answer it, the drawing of its
// lists, and a timeline of the lines submitted. Stepping to a moment replays
// the lines up to it in a fresh run of the program. Everything typed or
// carried in a link is data, and goes into the page as text only.
import { compileProgram, Run } from './program.js';
import { drawlists, drawnothing } from './drawing.js';

// The timeline's entry for "End input".
const endofinput = null;
// Longer links are refused: a session that long is better saved than shared.
const longestlink = 8000;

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
  link: $('step-link'),
  lists: $('lists'),
  caption: $('lists-caption'),
  back: $('back'),
  forward: $('forward'),
  position: $('step-position'),
  steps: $('steps'),
};

let compiled = null;
let entries = []; // lines submitted, and endofinput, in order
let shown = 0; // how many entries `run` has been fed
let run = null;
let generation = 0; // bumped by every move in time; a replay of an older one gives up
let work = Promise.resolve(); // page actions, one after another
let pending = 0;

// The console is busy while actions are queued: the program has not yet
// answered all that was sent.
function queue(action) {
  pending++;
  ui.console.setAttribute('aria-busy', 'true');
  work = work
    .then(action)
    .catch((error) => say(`Something went wrong: ${error}`, true))
    .finally(() => {
      if (--pending === 0) ui.console.setAttribute('aria-busy', 'false');
    });
  return work;
}

function say(text, problem = false) {
  ui.status.textContent = text;
  ui.status.classList.toggle('problem', problem);
}

function entrytext(entry) {
  return entry === endofinput ? 'End input' : entry;
}

// --- links --------------------------------------------------------------

function linkfor(lines) {
  const typed = lines.filter((entry) => entry !== endofinput);
  let fragment = typed.length > 0 ? 'in=' + encodeURIComponent(typed.join('\n')) : '';
  if (lines.includes(endofinput)) fragment += (fragment ? '&' : '') + 'end';
  return '#' + fragment;
}

// The entries a link carries, or a one-line reason it cannot be opened.
function parselink(hash) {
  const fragment = hash.replace(/^#/, '');
  if (fragment === '') return { entries: [] };
  if (fragment.length > longestlink) {
    return {
      problem: `This link is too long to open (${fragment.length} characters, at most ${longestlink}); an empty session is open instead.`,
    };
  }
  const malformed = {
    problem: 'This link is malformed (it should end in #in=answers, and &end); an empty session is open instead.',
  };
  let lines = null;
  let ended = false;
  for (const part of fragment.split('&')) {
    if (part === 'end' && !ended) {
      ended = true;
    } else if (part.startsWith('in=') && lines === null) {
      try {
        lines = decodeURIComponent(part.slice(3)).split('\n');
      } catch {
        return malformed;
      }
    } else {
      return malformed;
    }
  }
  return { entries: [...(lines ?? []), ...(ended ? [endofinput] : [])] };
}

// --- drawing the state shown ------------------------------------------

function render() {
  const fragment = document.createDocumentFragment();
  for (const segment of run.transcript) {
    if (segment.kind === 'out') {
      fragment.append(segment.text);
    } else {
      const span = document.createElement('span');
      span.className = segment.kind;
      span.textContent = segment.text;
      fragment.append(span);
    }
  }
  ui.transcript.replaceChildren(fragment);
  ui.console.scrollTop = ui.console.scrollHeight;

  const label = `The lists after step ${shown}`;
  if (run.view) drawlists(ui.lists, run.view, label);
  else drawnothing(ui.lists, label);
  ui.caption.textContent = ui.lists.querySelector('desc').textContent;

  const items = entries.map((entry, index) => ({ text: entrytext(entry), step: index + 1 }));
  items.unshift({ text: 'Start', step: 0 });
  ui.steps.replaceChildren(
    ...items.map(({ text, step }) => {
      const item = document.createElement('li');
      if (step > shown) item.className = 'later';
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = text;
      button.dataset.step = step;
      button.setAttribute('aria-label', `Step ${step}: ${text === '' ? '(empty line)' : text}`);
      if (step === shown) button.setAttribute('aria-current', 'step');
      item.append(button);
      return item;
    }),
  );
  ui.position.textContent = `Step ${shown} of ${entries.length}`;
  ui.back.disabled = shown === 0;
  ui.forward.disabled = shown >= entries.length;

  const waiting = !run.finished;
  ui.answer.disabled = !waiting;
  ui.send.disabled = !waiting;
  ui.endinput.disabled = !waiting;
  ui.startagain.disabled = false;
  ui.save.disabled = false;
  ui.link.href = linkfor(entries.slice(0, shown));
}

// --- moving in time -----------------------------------------------------

// Shows the program as it was after the first `step` entries: a fresh run
// fed them one at a time, as they were typed.
async function showstep(step) {
  const mine = ++generation;
  const fresh = new Run(compiled);
  await fresh.start();
  for (const entry of entries.slice(0, step)) {
    if (mine !== generation) return;
    if (fresh.finished) break;
    await (entry === endofinput ? fresh.end() : fresh.feed(entry));
  }
  if (mine !== generation) return;
  run = fresh;
  shown = step;
  render();
}

// Submits entries at the step shown; entries after it are a branch given up.
async function submit(newentries) {
  for (const entry of newentries) {
    if (run.finished) {
      say('The program has ended: step back, or start again, to go on.');
      break;
    }
    generation++;
    entries = entries.slice(0, shown);
    entries.push(entry);
    shown++;
    await (entry === endofinput ? run.end() : run.feed(entry));
  }
  render();
}

function movetostep(step) {
  if (step < 0 || step > entries.length) return;
  queue(() => showstep(step));
}

// --- wiring ---------------------------------------------------------------

function wire() {
  ui.form.addEventListener('submit', (event) => {
    event.preventDefault();
    const line = ui.answer.value;
    ui.answer.value = '';
    queue(() => submit([line]));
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
    queue(() => submit(lines));
  });
  ui.endinput.addEventListener('click', () => queue(() => submit([endofinput])));
  ui.startagain.addEventListener('click', () => {
    entries = [];
    if (location.hash) history.replaceState(null, '', location.pathname + location.search);
    say('');
    movetostep(0);
  });
  ui.save.addEventListener('click', () => {
    const url = URL.createObjectURL(run.output());
    const anchor = document.createElement('a');
    anchor.href = url;
    anchor.download = 'polyadd-output.txt';
    anchor.click();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  });
  ui.back.addEventListener('click', () => movetostep(shown - 1));
  ui.forward.addEventListener('click', () => movetostep(shown + 1));
  ui.steps.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (button) movetostep(Number(button.dataset.step));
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

function openlink() {
  const opened = parselink(location.hash);
  if (opened.problem) {
    say(opened.problem, true);
    entries = [];
  } else {
    say('');
    entries = opened.entries;
  }
  return queue(() => showstep(entries.length));
}

async function main() {
  if (location.protocol === 'file:') return; // the static message says what to do
  if (typeof globalThis.createPolyadd !== 'function') {
    say('The program (polyadd.js) did not load; rebuild the site and serve it again.', true);
    return;
  }
  say('Loading the program…');
  try {
    compiled = await compileProgram('polyadd.wasm');
  } catch (error) {
    say(`The program (polyadd.wasm) did not load: ${error.message}`, true);
    return;
  }
  wire();
  await openlink();
  ui.answer.focus();
}

main();
