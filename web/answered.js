// Which prompts each line answered, read from what the program wrote: the
// prompt it was waiting at when the line was read, and every prompt it wrote
// while the line lasted (a line `1 5 3` answers the choice, the coefficient
// and the exponent), but not the prompt it waits at once the line is used
// up. A prompt is a line of output ending in a colon, as the program writes
// them. No DOM here.

import { actionof } from './howitworks.js';

const prompt = /^\s*(\S.*?)\s*:\s*$/;

const promptof = (line) => line.match(prompt)?.[1] ?? null;

// Follows a run's transcript ({ kind: 'out' | 'err' | 'echo', text }, the
// last segment still growing) as it grows; `prompts(k)` is what the k-th
// line read (1-based) answered. Only where the echoes are is indexed: a
// line's prompts are read from the output around its own echo, so that a
// row drawn costs the same after 10 steps or 10,000.
export class Answered {
  constructor() {
    this.scanned = 0; // segments indexed (a segment's kind never changes)
    this.echoes = []; // the index of each line's echo
  }

  // The prompts the `line`-th line read answered, or null when it has not
  // been read.
  prompts(line, transcript) {
    for (; this.scanned < transcript.length; this.scanned++) {
      if (transcript[this.scanned].kind === 'echo') this.echoes.push(this.scanned);
    }
    const at = this.echoes[line - 1];
    if (at === undefined) return null;
    // The prompt the program waited at: its output's last line before the echo.
    let before = '';
    for (let index = at - 1; index >= 0 && transcript[index].kind !== 'echo'; index--) {
      before = transcript[index].text + before;
      if (before.includes('\n')) break;
    }
    const waiting = promptof(before.slice(before.lastIndexOf('\n') + 1));
    // Then every prompt written up to the next echo, but the last line: the
    // prompt waiting for the next line, unless ended by a line end.
    let after = '';
    for (let index = at + 1; index < transcript.length && transcript[index].kind !== 'echo'; index++) {
      after += transcript[index].text;
    }
    const lines = after.split('\n');
    lines.pop();
    return [...(waiting ? [waiting] : []), ...lines.map(promptof).filter(Boolean)];
  }

  // What the program wrote while the `line`-th line lasted, or null when it
  // has not been read.
  written(line, transcript) {
    if (this.prompts(line, transcript) === null) return null;
    let text = '';
    for (let index = this.echoes[line - 1] + 1; index < transcript.length && transcript[index].kind !== 'echo'; index++) {
      text += transcript[index].text;
    }
    return text;
  }
}

// The actions of what a line wrote, in order, as howitworks.js's actionof
// names them: a line may answer several (`3 4 2 4` enters a term, then lists
// polynomial two), each ended by the menu's prompt for the next choice.
export function actionsof(written) {
  return written.split(/Enter Your Choice :/).map(actionof).filter(Boolean);
}

// What the `step`-th line did, as the session keeps it: { prompts, action,
// actions } (`actions` as actionsof gives them, `action` the first, or
// null), read from `run`'s transcript; null when the run has not read that
// line.
const answeredof = new WeakMap();
export function stepfacts(run, step) {
  if (!answeredof.has(run)) answeredof.set(run, new Answered());
  const answered = answeredof.get(run);
  const prompts = answered.prompts(step, run.transcript);
  if (prompts === null) return null;
  const actions = actionsof(answered.written(step, run.transcript));
  return { prompts, action: actions[0] ?? null, actions };
}
