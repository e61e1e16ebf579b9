// Sessions typed into the page: every byte "Save output" gives must be what
// the native program writes for the same input, and after every step the
// drawing must show the program's lists: polynomials one and two as the
// native program lists them (asked with 2 and 4 at that moment), the sum as
// the last addition listed it, or drawn as the operand's own nodes.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  drawnlists,
  endinput,
  nativeoutput,
  openpage,
  savedoutput,
  usebrowser,
  typeline,
} from './support.mjs';

const ended = Symbol('End input');

const sessions = {
  'addition with equal exponents, ended by 6': [
    '1', '5', '3', '1 2 1', '3 4 2', '3 3 1', '1 7 1', '3 -7 1', '4', '5', '2', '6',
  ],
  'bad input of every kind': [
    'abc', '1 x 9', '- 5', '2147483648', '7', '0', '1 4 y', '3 -2147483648 2147483647', '2', '4', '6',
  ],
  'a sum that is an operand\'s own list, then the end of input without 6': [
    '1 3 2', '5', '1 9 7', '1 1 1', '5', '3 1 1', '5', ended,
  ],
  'the end of input in the middle of a term': ['1', '4', ended],
  'sums that do not fit 32 bits': ['1 2147483647 0', '3 2147483647 0', '1 -2147483648 5', '3 -2147483648 5', '5', '6'],
};

// The terms of a listing line " 5 x ^ 3 +  4 x ^ 2", as [coeff, expo] strings.
function listed(line) {
  return [...line.matchAll(/(-?\d+) x \^ (-?\d+)/g)].map((match) => [match[1], match[2]]);
}

// The lists the native program shows after `lines`: one and two by asking
// for them, and the last sum from its last listing.
function nativelists(lines) {
  const typed = nativeoutput(lines).toString();
  const asked = nativeoutput([...lines, '2', '4']).toString().slice(typed.length - ' EXIT FROM PROGRAM \n'.length - 1);
  const listings = [...asked.matchAll(/ELEMENTS OF POLYNOMAIL \n\n(.*)\n/g)].map((match) =>
    listed(match[1]),
  );
  const sums = [...typed.matchAll(/The Resultant Polymail After Addition \n\n(?:\n NODE (?:IS ADDED|is Added) \n)*(.*)\n/g)];
  return {
    one: listings[0],
    two: listings[1],
    sum: sums.length ? listed(sums[sums.length - 1][1]) : [],
  };
}

const terms = (lane) => lane.boxes.map((box) => [box.coeff, box.expo]);

const { browser, server } = usebrowser();

describe('a typed session', () => {
  for (const [name, session] of Object.entries(sessions)) {
    test(name, async () => {
      const page = await openpage(browser().context, server().url);
      const typed = [];
      for (const entry of session) {
        if (entry === ended) {
          await endinput(page);
          break;
        }
        await typeline(page, entry);
        typed.push(entry);
        const atmenu = (await page.locator('#transcript').textContent()).endsWith('Enter Your Choice : ');
        if (!atmenu) continue;
        const drawn = await drawnlists(page);
        const expected = nativelists(typed);
        assert.deepEqual(terms(drawn.one), expected.one, `polynomial one after ${typed.length} lines`);
        assert.deepEqual(terms(drawn.two), expected.two, `polynomial two after ${typed.length} lines`);
        if (drawn.sum.shares) {
          // Drawn as arrows into the operand: its nodes from the target on
          // are the sum.
          const owner = drawn[drawn.sum.shares].boxes;
          const from = owner.findIndex((box) => box.id === drawn.sum.target);
          assert.ok(from >= 0, 'the sum points at a node drawn in its operand');
          assert.equal(drawn.sum.boxes.length, 0);
          if (!typed.slice(typed.lastIndexOf('5')).some((line) => /^[13]/.test(line))) {
            assert.deepEqual(terms({ boxes: owner.slice(from) }), expected.sum);
          }
        } else {
          assert.deepEqual(terms(drawn.sum), expected.sum, `the sum after ${typed.length} lines`);
          const operands = new Set([...drawn.one.boxes, ...drawn.two.boxes].map((box) => box.id));
          assert.ok(drawn.sum.boxes.every((box) => !operands.has(box.id)), 'a sum of its own has nodes of its own');
        }
        // The term just entered, and only it, is highlighted.
        const placed = [...drawn.one.boxes, ...drawn.two.boxes].filter((box) => box.placed);
        const enteredterm = /^(1|3) -?\d+ -?\d+$/.test(typed[typed.length - 1]);
        if (enteredterm) {
          const [, coeff, expo] = typed[typed.length - 1].split(' ');
          const lane = typed[typed.length - 1].startsWith('1') ? drawn.one : drawn.two;
          assert.equal(placed.length, 1, `one term highlighted after ${typed[typed.length - 1]}`);
          assert.ok(lane.boxes.includes(placed[0]));
          assert.deepEqual([placed[0].coeff, placed[0].expo], [coeff, expo]);
        } else if (/^[2456]$/.test(typed[typed.length - 1])) {
          assert.equal(placed.length, 0, 'nothing highlighted after a listing or a sum');
        }
      }
      const saved = await savedoutput(page);
      const expected = nativeoutput(typed);
      assert.equal(saved.toString(), expected.toString());
      assert.ok(saved.equals(expected), 'the very same bytes');
      assert.deepEqual(page.errors.map(String), [], 'no errors, no refused loads');
      await page.close();
    });
  }
});

describe('the drawing', () => {
  test('a sum of an empty and a full list is drawn on that list\'s very nodes, and follows it', async () => {
    const page = await openpage(browser().context, server().url);
    for (const line of ['1 3 2', '5']) await typeline(page, line);
    let drawn = await drawnlists(page);
    assert.equal(drawn.sum.shares, 'one');
    assert.equal(drawn.sum.target, drawn.one.boxes[0].id);
    // A new head for one: the sum still starts at the old head's node, now second.
    for (const line of ['1 9 7', '1 1 1']) await typeline(page, line);
    drawn = await drawnlists(page);
    assert.equal(drawn.sum.shares, 'one');
    assert.equal(drawn.sum.target, drawn.one.boxes[1].id);
    assert.match(
      await page.locator('#lists-caption').textContent(),
      /Last sum: the very nodes of polynomial one, from 3x\^2 on: 3x\^2, 1x\^1, end\./,
    );
    // With both operands full the sum has nodes of its own again.
    for (const line of ['3 1 1', '5']) await typeline(page, line);
    drawn = await drawnlists(page);
    assert.equal(drawn.sum.shares, null);
    assert.deepEqual(terms(drawn.sum), [['9', '7'], ['3', '2'], ['2', '1']]);
    await page.close();
  });

  test('a long list shows its ends and the term just placed with its neighbours, and counts the rest', async () => {
    const lines = [];
    for (let expo = 30; expo >= 1; expo--) lines.push(`1 ${expo} ${expo}`);
    lines.push('1 99 15');
    const page = await openpage(browser().context, server().url, '#in=' + encodeURIComponent(lines.join('\n')));
    const { one } = await drawnlists(page);
    const shown = one.boxes.map((box) => box.expo);
    // 31 terms: 30..16, then the new 15 ahead of the old 15, then 15..1.
    assert.deepEqual(shown, ['30', '16', '15', '15', '1']);
    assert.deepEqual(one.boxes.map((box) => box.placed), [false, false, true, false, false]);
    assert.equal(one.boxes[2].coeff, '99');
    assert.deepEqual(one.hidden, [13, 13]);
    assert.equal(one.boxes.length + one.hidden.reduce((a, b) => a + b), 31);
    // Drawn left to right in list order.
    const xs = one.boxes.map((box) => box.x);
    assert.deepEqual([...xs].sort((a, b) => a - b), xs);
    // The text alternative reads the list as it is drawn, gaps counted.
    assert.equal(
      await page.locator('#lists-caption').textContent(),
      'Polynomial one (31 terms): 30x^30, 13 more terms, 16x^16, 99x^15, 15x^15, 13 more terms, 1x^1, end. ' +
        'Polynomial two: no terms. Last sum: no terms. Just placed: 99x^15 in polynomial one.',
    );
    await page.close();
  });
});
