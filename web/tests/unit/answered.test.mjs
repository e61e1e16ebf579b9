// Which prompts each line answered, read from transcripts as the program
// writes them: a menu, its prompts, and the lines echoed as read.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { Answered } from '../../answered.js';

const menu =
  '\n Press 1 For Add New Element in Polynomial One \n Press 2 For View Polynomial One \n' +
  ' Press 3 For Add New Element in Polynomial Two \n Press 4 For View Polynomial Two \n' +
  ' Press 5 For Add These Two Polynomail And Display \n Press 6 For Exit \n Enter Your Choice : ';
const out = (text) => ({ kind: 'out', text });
const echo = (line) => ({ kind: 'echo', text: line + '\n' });
const choice = 'Enter Your Choice';
const coefficient = 'Enter New Co-efficient';
const exponent = 'Enter New Exponent';

// Transcripts and what each of their lines answered.
const cases = {
  'a term on one line answers three prompts': [
    [out(menu), echo('1 5 3'), out(`\n ${coefficient} : \n ${exponent} : \n NODE IS ADDED \n` + menu)],
    [[choice, coefficient, exponent]],
  ],
  'a term over three lines, one prompt each': [
    [out(menu), echo('1'), out(`\n ${coefficient} : `), echo('5'), out(`\n ${exponent} : `), echo('3'),
      out('\n NODE IS ADDED \n' + menu)],
    [[choice], [coefficient], [exponent]],
  ],
  'bad input answers what it was read for, and the menu again waits for the next line': [
    [out(menu), echo('abc'), out('\n INVALID INPUT TRY AGAIN \n' + menu), echo('1 x 9'),
      out(`\n ${coefficient} : \n INVALID INPUT TRY AGAIN \n` + menu), echo('6'), out('\n EXIT FROM PROGRAM \n')],
    [[choice], [choice, coefficient], [choice]],
  ],
  'output written in pieces, and a line read while nothing followed yet': [
    [out('\n Press 6 For Exit \n Enter Your'), out(' Choice : '), echo('1 5'), out(`\n ${coefficient} :`),
      out(` \n ${exponent} : `)],
    [[choice, coefficient]],
  ],
  'a line just read, before the program wrote anything': [[out(menu), echo('2')], [[choice]]],
};

describe('the prompts a line answered', () => {
  for (const [name, [transcript, expected]] of Object.entries(cases)) {
    test(name, () => {
      // Read all at once, and as the transcript grows a segment at a time.
      const whole = new Answered();
      assert.deepEqual(expected.map((_, index) => whole.prompts(index + 1, transcript)), expected);
      assert.equal(whole.prompts(expected.length + 1, transcript), null, 'a line not read');
      const growing = new Answered();
      for (let length = 1; length <= transcript.length; length++) {
        const sofar = transcript.slice(0, length);
        const read = sofar.filter((segment) => segment.kind === 'echo').length;
        for (let line = 1; line < read; line++) {
          assert.deepEqual(growing.prompts(line, sofar), expected[line - 1], `line ${line} of ${length} segments`);
        }
      }
      assert.deepEqual(growing.prompts(expected.length, transcript), expected.at(-1));
    });
  }
});

test('a line that answers several actions has each of them, in order', async () => {
  const { actionsof } = await import('../../answered.js');
  const cases = [
    // `3 4 2 4`: a term entered into polynomial two, then polynomial two listed.
    [`\n ${coefficient} : \n ${exponent} : \n NODE IS ADDED \n${menu}\n ELEMENTS OF POLYNOMAIL \n\n 4 x ^ 2\n${menu}`, ['insert', 'list']],
    // A listing, then a sum, whose insertions write their messages too.
    [`\n ELEMENTS OF POLYNOMAIL \n\n 5 x ^ 3\n${menu}\n The Resultant Polymail After Addition \n\n NODE IS ADDED \n 5 x ^ 3\n${menu}`, ['list', 'sum']],
    [`\n ${coefficient} : \n ${exponent} : \n NODE is Added \n${menu}`, ['insert']],
    // A choice that does nothing, between two that do.
    [`\n INVALID INPUT TRY AGAIN \n${menu}`, []],
  ];
  for (const [written, actions] of cases) assert.deepEqual(actionsof(written), actions, written);
});
