// Which terms of a list the drawings show: the timeline's and the panel's
// alike. A list of up to `wholelist` terms is shown whole. A longer one shows
// its first term (where every walk starts), its last (where the walk ends and
// the null follows), and each marked term with one neighbour on either side:
// what the code looks at, a node and its next. Seven boxes fit the page's
// drawing at a laptop's width; the rest is counted, not drawn.
// The rule works on positions alone, so a list of any length costs only its
// marks; the program gathers those terms for the timeline in one walk of its
// own (src/listview.hpp). No DOM here.

export const wholelist = 7;

// The list of `length` terms as drawn, in order: { at } for the term at
// position `at`, { more, at } for a run of `more` terms left out from `at`. `marks` are the
// positions of the marked terms; any outside the list count for nothing.
export function condensed(length, marks = []) {
  if (length <= wholelist) return Array.from({ length }, (_, at) => ({ at }));
  const kept = new Set([0, length - 1]);
  for (const mark of marks) {
    if (!Number.isInteger(mark) || mark < 0 || mark >= length) continue;
    for (let at = Math.max(0, mark - 1); at <= Math.min(length - 1, mark + 1); at++) kept.add(at);
  }
  const items = [];
  let next = 0;
  for (const at of [...kept].sort((a, b) => a - b)) {
    if (at > next) items.push({ more: at - next, at: next });
    items.push({ at });
    next = at + 1;
  }
  return items;
}

// The items of `condensed` with their terms: { at, node } with the node
// `termat(at)` gives, and a term it does not have counted with those left
// out, so that the drawing never shows a term it does not know.
export function filled(items, termat) {
  const drawn = [];
  for (const item of items) {
    const node = item.more ? null : termat(item.at);
    if (node) {
      drawn.push({ at: item.at, node });
      continue;
    }
    const count = item.more ?? 1;
    const last = drawn.at(-1);
    if (last?.more) last.more += count;
    else drawn.push({ more: count, at: item.at });
  }
  return drawn;
}
