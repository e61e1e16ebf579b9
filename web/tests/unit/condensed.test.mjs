// The one rule by which both drawings condense a list: whole up to seven
// terms, else the ends and each marked term with a neighbour on either side,
// the rest counted.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { condensed, filled, wholelist } from '../../condensed.js';

// An item as positions read: a number for a term drawn, "+N" for N left out.
const read = (items) => items.map((item) => (item.more ? `+${item.more}` : item.at));

test('a list is drawn whole up to seven terms, else at its ends and around its marks', () => {
  const cases = [
    ['an empty list', 0, [], []],
    ['one term', 1, [0], [0]],
    ['seven terms, no mark', 7, [], [0, 1, 2, 3, 4, 5, 6]],
    ['eight terms, no mark', 8, [], [0, '+6', 7]],
    ['a mark on the head', 20, [0], [0, 1, '+17', 19]],
    ['a mark second', 20, [1], [0, 1, 2, '+16', 19]],
    ['a mark in the middle', 20, [10], [0, '+8', 9, 10, 11, '+7', 19]],
    ['a mark before the last', 20, [18], [0, '+16', 17, 18, 19]],
    ['a mark on the last', 20, [19], [0, '+17', 18, 19]],
    ['marks side by side share their neighbours', 20, [5, 6], [0, '+3', 4, 5, 6, 7, '+11', 19]],
    ['several marks apart', 30, [3, 15, 27], [0, '+1', 2, 3, 4, '+9', 14, 15, 16, '+9', 26, 27, 28, 29]],
    ['one term marked twice', 20, [10, 10], [0, '+8', 9, 10, 11, '+7', 19]],
    ['marks not in the list count for nothing', 20, [undefined, -1, 20], [0, '+18', 19]],
  ];
  for (const [name, length, marks, expected] of cases) {
    const items = condensed(length, marks);
    assert.deepEqual(read(items), expected, name);
    // Every term is either drawn or counted, once, in order.
    let next = 0;
    for (const item of items) {
      assert.equal(item.at, next, `${name}: in order`);
      next += item.more ?? 1;
    }
    assert.equal(next, length, `${name}: every term accounted for`);
  }
  assert.equal(wholelist, 7);
});

test('a long list costs its marks, not its length', () => {
  assert.deepEqual(read(condensed(100000, [50000])), [0, '+49998', 49999, 50000, 50001, '+49997', 99999]);
  // A rule that walked the list would not come back from this one.
  const huge = 2 ** 50;
  assert.deepEqual(read(condensed(huge, [2 ** 49])), [0, `+${2 ** 49 - 2}`, 2 ** 49 - 1, 2 ** 49, 2 ** 49 + 1, `+${huge - 2 ** 49 - 3}`, huge - 1]);
});

test('a term the drawing is not given is counted with those left out', () => {
  const terms = new Map([
    [0, 'a'],
    [4, 'c'],
    [5, 'd'],
    [9, 'e'],
  ]);
  const drawn = filled(condensed(10, [4]), (at) => terms.get(at));
  // 3 is kept by the rule but unknown: it joins the gap before it.
  assert.deepEqual(
    drawn.map((item) => (item.more ? `+${item.more}@${item.at}` : item.node)),
    ['a', '+3@1', 'c', 'd', '+3@6', 'e'],
  );
});
