// Answers shown as what was sent: what would hide, pass for something else or
// move its neighbours shows by its code, nothing else changes, and no answer
// can pass for another once shown.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { righttoleft, visible, visibleparts } from '../../visible.js';

// Reads a shown answer back into what was sent.
const sent = (shown) => shown.replace(/⟨U\+([0-9A-F]{4,6})⟩/g, (_, hex) => String.fromCodePoint(parseInt(hex, 16)));

describe('an answer as shown', () => {
  const cases = [
    ['ordinary answers', '1 -5 3', '1 -5 3'],
    ['letters, digits and marks of other scripts', '३ ٤ 二 ё é ß', '३ ٤ 二 ё é ß'],
    ['a combining accent stays on its letter', 'e\u0301', 'e\u0301'],
    ['symbols and emoji', '∑ x² 🙂 <b>&amp;', '∑ x² 🙂 <b>&amp;'],
    ['a right-to-left override', '3\u202e 2', '3⟨U+202E⟩ 2'],
    ['isolates and marks of direction', '\u2066\u2067\u2068\u2069\u200e\u200f\u061c', '⟨U+2066⟩⟨U+2067⟩⟨U+2068⟩⟨U+2069⟩⟨U+200E⟩⟨U+200F⟩⟨U+061C⟩'],
    ['zero-width characters and the byte-order mark', '1\u200b\u200c\u200d\u2060\ufeff', '1⟨U+200B⟩⟨U+200C⟩⟨U+200D⟩⟨U+2060⟩⟨U+FEFF⟩'],
    ['controls', '\u0000\t\r\u001b[2J\u007f\u0085', '⟨U+0000⟩⟨U+0009⟩⟨U+000D⟩⟨U+001B⟩[2J⟨U+007F⟩⟨U+0085⟩'],
    ['spaces that are not U+0020', '1\u00a05\u20033\u3000', '1⟨U+00A0⟩5⟨U+2003⟩3⟨U+3000⟩'],
    ['line and paragraph separators', 'a\u2028b\u2029', 'a⟨U+2028⟩b⟨U+2029⟩'],
    ['a soft hyphen and a variation selector', '1\u00ad2\ufe0f', '1⟨U+00AD⟩2⟨U+FE0F⟩'],
    ['a filler that draws as nothing', '\u3164', '⟨U+3164⟩'],
    ['a lone surrogate', 'x\ud800', 'x⟨U+D800⟩'],
    ['beyond the first plane', '\u{e0041}\u{f0000}', '⟨U+E0041⟩⟨U+F0000⟩'],
    ['the code typed out', 'U+202E', 'U+202E'],
    ['a marker typed out', '⟨U+202E⟩', '⟨U+27E8⟩U+202E⟨U+27E9⟩'],
    ['nothing', '', ''],
  ];
  for (const [name, typed, shown] of cases) {
    test(name, () => {
      assert.equal(visible(typed), shown);
      assert.equal(sent(shown), typed);
    });
  }

  test('comes in pieces the page can set apart', () => {
    assert.deepEqual(visibleparts('1\u202e2 ⟨'), [
      { text: '1' },
      { text: '⟨U+202E⟩', code: 0x202e },
      { text: '2 ' },
      { text: '⟨U+27E8⟩', code: 0x27e8 },
    ]);
    assert.deepEqual(visibleparts('\u200b'), [{ text: '⟨U+200B⟩', code: 0x200b }]);
  });

  test('of every code point reads back as it was sent, and nothing shown reorders or hides', () => {
    const hiding = /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\p{Cs}]/u;
    for (let code = 0; code <= 0x10ffff; code++) {
      const typed = String.fromCodePoint(code);
      const shown = visible(typed);
      if (shown !== typed && sent(shown) !== typed) assert.fail(`U+${code.toString(16)} reads back as ${sent(shown)}`);
      if (hiding.test(shown)) assert.fail(`U+${code.toString(16)} is shown as itself`);
    }
  });
});

describe('answers in a right-to-left script', () => {
  const cases = [
    ['3 א 2', true],
    ['ب', true],
    ['\u{10900}', true],
    ['1 5 3', false],
    ['३ 二 é', false],
    ['3\u202e 2', false],
  ];
  for (const [text, expected] of cases) {
    test(`${JSON.stringify(text)} ${expected ? 'is' : 'is not'} one`, () => {
      assert.equal(righttoleft(text), expected);
    });
  }
});
