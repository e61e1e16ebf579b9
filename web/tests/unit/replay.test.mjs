// The panel's states as the real program reports them: the site's own
// WebAssembly, run under node, plays each action of a table again
// (replay.js), and at every statement of it the drawing is checked against
// the code: the function running is the one whose line is marked, each
// variable drawn belongs to a function running and is drawn only from the
// statement that declares it, and every node a variable points at is drawn.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';
import { drawnstate, functionat, functions } from '../../howitworks.js';
import { built, loadsite, unbuilt } from './site.mjs';

const source = readFileSync(new URL('../../../src/polynomial.cpp', import.meta.url), 'utf8');
const lines = source.split('\n');
const ranges = functions(source);

// Each function's variables, and the line that declares each one that is
// not a parameter (a fragment of it, within the function; for a declaration
// of two lines, of the line its statement ends on).
const variables = {
  insertnode: { head: null, term: 'store->make(coeff, expo)', at: 'node* at =' },
  polyadd: { first: null, second: null, result: null, from: 'node* from = nullptr', a: 'const node* a =', b: 'const node* b =' },
  traverse: { head: null, term: 'for (const node* term' },
};
const declaredon = (fn, name) => {
  const fragment = variables[fn][name];
  if (fragment === null) return null;
  const range = ranges.find((candidate) => candidate.name === fn);
  return lines.findIndex((line, index) => index + 1 >= range.first && index + 1 <= range.last && line.includes(fragment)) + 1;
};

// Each action is the last line of its answers.
const descending = (count, from) => Array.from({ length: count }, (_, i) => `1 ${i + 1} ${from - i}`);
const actions = [
  { name: 'a term into an empty list', lines: ['1 5 3'], kind: 'insert' },
  { name: 'a term above the head', lines: ['1 5 3', '1 2 4'], kind: 'insert' },
  { name: 'a term among equal exponents', lines: ['1 5 3', '1 4 3', '1 6 2', '1 9 3'], kind: 'insert' },
  { name: 'a term in the middle', lines: ['1 5 3', '1 4 1', '1 7 2'], kind: 'insert' },
  { name: 'a term at the end of a long list', lines: [...descending(40, 100), '1 1 0'], kind: 'insert' },
  { name: 'a sum of interleaved terms', lines: ['1 5 5', '1 3 3', '1 1 1', '3 4 4', '3 2 2', '5'], kind: 'sum' },
  { name: 'a sum of equal and cancelling terms', lines: ['1 5 3', '1 -4 2', '3 2 3', '3 4 2', '3 1 0', '5'], kind: 'sum' },
  { name: 'a sum with a leftover in polynomial one', lines: ['1 5 3', '1 4 2', '1 3 1', '3 7 4', '5'], kind: 'sum' },
  { name: 'a sum with a leftover in polynomial two', lines: ['1 5 6', '3 7 4', '3 4 2', '3 3 1', '5'], kind: 'sum' },
  { name: 'a sum with an empty operand', lines: ['3 7 4', '3 4 2', '5'], kind: 'sum' },
  { name: 'a listing', lines: ['1 5 3', '1 4 1', '2'], kind: 'list' },
];

describe('every statement of an action, as the program reports it', { skip: built ? false : unbuilt }, () => {
  for (const action of actions) {
    test(action.name, async () => {
      const {
        compiled,
        module: { replay },
      } = await loadsite('replay.js');
      const played = await replay(compiled, action.lines, action.lines.length, action.kind);
      const [stretch] = played.stretches;
      assert.equal(stretch.highest, played.total, 'one stretch holds the whole action');
      // The statement each variable of the running call was declared on.
      let declared = new Map();
      for (let number = 0; number <= played.total; number++) {
        const state = stretch.state(number);
        const where = `statement ${number} (line ${state.line}: ${lines[(state.line ?? 1) - 1]?.trim()})`;
        if (number === 0) {
          assert.deepEqual(state.frames, [], where);
          continue;
        }
        const running = state.frames.map((frame) => frame.fn);
        assert.equal(running.at(-1), functionat(ranges, state.line), `${where}: the function running`);
        assert.ok(
          ['polyadd', 'polyadd insertnode', 'insertnode', 'traverse'].includes(running.join(' ')),
          `${where}: ${running.join(' → ')} is a call stack of the code`,
        );
        if (state.event.kind === 'called' && running.at(-1) !== 'polyadd') declared = new Map([...declared].filter(([key]) => key.startsWith('polyadd:')));
        if (state.event.kind === 'called' && running.at(-1) === 'polyadd') declared = new Map();
        const fn = running.at(-1);
        for (const name of Object.keys(variables[fn])) {
          if (state.line === declaredon(fn, name) && !declared.has(`${fn}:${name}`)) declared.set(`${fn}:${name}`, number);
        }
        // Every variable drawn is one of a function running, in scope here.
        for (const frame of state.frames) {
          for (const variable of frame.variables) {
            if (['coeff', 'expo'].includes(variable.name) || variable.refers) continue;
            assert.ok(variable.name in variables[frame.fn], `${where}: ${frame.fn} has no ${variable.name}`);
            if (declaredon(frame.fn, variable.name) !== null) {
              assert.ok(declared.has(`${frame.fn}:${variable.name}`), `${where}: ${frame.fn}'s ${variable.name} is drawn before its declaration`);
            }
          }
        }
        for (const name of Object.keys(state.pointers)) {
          assert.ok(state.frames.some((frame) => frame.variables.some((variable) => variable.name === name && 'id' in variable)), `${where}: ${name} is in no frame`);
        }
        // A for's variable is gone once its loop has ended.
        if (fn === 'traverse' && state.event.kind === 'compared' && !state.event.holds && state.event.pointers.term === null) {
          const after = stretch.state(number + 1);
          if (after) assert.ok(!('term' in after.pointers), `${where}: traverse's term outlives its loop`);
        }
        // insertnode's variables are gone once it has returned.
        if (state.event.kind === 'returned' && fn === 'insertnode' && number < played.total) {
          const after = stretch.state(number + 1);
          assert.ok(!after.frames.some((frame) => frame.fn === 'insertnode'), `${where}: insertnode's frame outlives its return`);
          for (const name of ['head', 'at', 'term']) assert.ok(!(name in after.pointers), `${where}: ${name} outlives insertnode`);
        }
        // Every node a variable points at is drawn, in a list or apart.
        const drawn = drawnstate(state, { lanes: played.lanes, term: played.term, kind: action.kind, last: number === played.total });
        const ids = new Set(drawn.loose.map((item) => item.node.id));
        for (const list of Object.values(drawn.lists)) {
          if (list === 'shared') continue;
          for (const item of list) if (item.node) ids.add(item.node.id);
        }
        const shared = Object.values(drawn.lists).includes('shared');
        for (const [name, id] of Object.entries(state.pointers)) {
          if (id === null || shared) continue;
          assert.ok(ids.has(id), `${where}: ${name} points at a node that is not drawn`);
        }
      }
    });
  }
});
