// Answers shown as what was sent. A character that shows as nothing, as
// something else (a space that is not U+0020), or that moves its neighbours
// (U+202E makes `3 2` look like `2 3`) is shown as its code point between
// mathematical angle brackets, ⟨U+202E⟩. The brackets themselves are shown
// the same way, ⟨U+27E8⟩ and ⟨U+27E9⟩, so a marker is never something typed:
// typing `⟨U+202E⟩` shows `⟨U+27E8⟩U+202E⟨U+27E9⟩`, and typing `U+202E`
// shows just that. Letters of every script, digits, marks and symbols stay
// as they are.

export const open = '⟨';
export const close = '⟩';

// Controls, format characters (direction marks and overrides, joiners,
// zero-width spaces, the byte-order mark), line and paragraph separators,
// lone surrogates, private-use and unassigned code points, what Unicode says
// to draw as nothing, every space but U+0020, and the two brackets.
const shownbycode =
  /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\p{Cs}\p{Co}\p{Cn}\p{Default_Ignorable_Code_Point}⟨⟩]|[^\P{Zs} ]/u;
const pieces = new RegExp(`(${shownbycode.source})`, 'gu');

// The code point of `character` as U+XXXX (four hex digits at least).
export function codename(character) {
  return 'U+' + character.codePointAt(0).toString(16).toUpperCase().padStart(4, '0');
}

// `text` in pieces for the page to set apart: [{ text }] for what shows as
// itself, [{ text: '⟨U+202E⟩', code: 0x202e }] for a character shown by its
// code. Joined, the pieces are `visible(text)`.
export function visibleparts(text) {
  const parts = [];
  for (const [index, piece] of text.split(pieces).entries()) {
    if (piece === '') continue;
    if (index % 2 === 0) {
      parts.push({ text: piece });
    } else {
      parts.push({ text: open + codename(piece) + close, code: piece.codePointAt(0) });
    }
  }
  return parts;
}

// `text` as one string with every such character shown by its code.
export function visible(text) {
  return visibleparts(text).map((part) => part.text).join('');
}

// Whether `text` has a character of a right-to-left script. Such letters
// reorder the digits beside them on screen (`3 א 2` shows as `3 2 א`), so the
// page shows such an answer in the order it was typed (left to right, with
// the direction overridden and isolated from its surroundings).
export function righttoleft(text) {
  return /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefc\u{10800}-\u{10fff}\u{1e800}-\u{1efff}]/u.test(text);
}
