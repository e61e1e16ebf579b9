// Links that carry a session: what goes in comes out, today's links still
// open, and whatever a hostile link holds is a reason in one line.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { deflateRawSync } from 'node:zlib';
import { decodelink, encodelink, fits, longestanswers, longestlink } from '../../link.js';

// A prepared session of `count` answers as a teacher would make it: menu
// choices and terms, with varied coefficients and exponents.
function teachersession(count, seed = 7) {
  let state = seed;
  const next = (limit) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % limit;
  };
  const lines = [];
  while (lines.length < count) {
    lines.push(next(2) ? '1' : '3');
    if (lines.length < count) lines.push(`${next(1999) - 999} ${next(100)}`);
  }
  return lines;
}

const sessions = {
  'nothing yet': { lines: [], ended: false, step: 0 },
  'only the end of input': { lines: [], ended: true, step: 1 },
  'one empty line': { lines: [''], ended: false, step: 1 },
  'empty lines around an answer': { lines: ['', '1', ''], ended: false, step: 3 },
  'at its start, with every step after it': { lines: ['1 5 3', '3 4 2', '5'], ended: true, step: 0 },
  'in its middle': { lines: ['1 5 3', '3 4 2', '5'], ended: true, step: 2 },
  'characters a URL gives meaning to': { lines: ['#in=1', '&end', '%41 %', 'a=b?c/d+e f'], ended: false, step: 4 },
  'other scripts and invisible characters': {
    lines: ['३ ٤ 二', '3\u202e 2', '\u200b\ufeff\u0000\r\t', '👩‍👩‍👧 é'],
    ended: true,
    step: 5,
  },
  '10,000 answers': { lines: teachersession(10000), ended: true, step: 6000 },
  'in the panel at a statement of a step': { lines: ['1 5 3', '1 4 1', '2'], ended: false, step: 2, how: 4 },
  'in the panel at its first statement': { lines: ['1 5 3'], ended: true, step: 1, how: 0 },
  "in the panel at the second of a line's actions": { lines: ['1 5 3 3 4 2 4'], ended: false, step: 1, how: 7, action: 2 },
};

describe('a link made here', () => {
  for (const [name, session] of Object.entries(sessions)) {
    test(`reopens the session: ${name}`, async () => {
      const link = await encodelink(session);
      // Nothing in it that a mail or a chat would escape or cut at.
      assert.match(link, /^#[A-Za-z0-9_&=-]*$/);
      assert.ok(await fits(session));
      assert.deepEqual(await decodelink(link), session);
    });
  }

  test('opens at the last step when it names none', async () => {
    const link = (await encodelink({ lines: ['1', '2'], ended: true })).replace('&at=3', '');
    assert.deepEqual(await decodelink(link), { lines: ['1', '2'], ended: true, step: 3 });
  });

  test('refuses to be made of what is not a session', async () => {
    const bad = [
      [{ lines: ['1\n2'] }, TypeError],
      [{ lines: '1 5 3' }, TypeError],
      [{ lines: [1] }, TypeError],
      [{ lines: ['1'], step: 2 }, RangeError],
      [{ lines: ['1'], ended: true, step: 3 }, RangeError],
      [{ lines: ['1'], step: -1 }, RangeError],
      [{ lines: ['1'], step: 0.5 }, RangeError],
      [{ lines: ['1'], step: 0, how: 1 }, RangeError],
      [{ lines: ['1'], step: 1, how: -1 }, RangeError],
      [{ lines: ['1'], step: 1, how: 1.5 }, RangeError],
      [{ lines: ['1'], step: 1, action: 2 }, RangeError],
      [{ lines: ['1'], step: 1, how: 1, action: 0 }, RangeError],
      [{ lines: ['1'], step: 1, how: 1, action: 1.5 }, RangeError],
    ];
    for (const [session, error] of bad) {
      await assert.rejects(encodelink(session), error, JSON.stringify(session));
    }
  });
});

describe('how long a link gets', () => {
  test('a session fits exactly when its link opens again', async () => {
    let random = 1;
    const noise = () => {
      random = (random * 48271) % 2147483647;
      return random.toString(36);
    };
    const cases = [
      { lines: teachersession(10000), ended: false },
      // Answers that do not compress: the link outgrows the page.
      { lines: Array.from({ length: 6000 }, () => `${noise()} ${noise()}`), ended: false },
      // Answers that compress to a short link but open to too much.
      { lines: ['1'.repeat(longestanswers + 1)], ended: false },
      { lines: ['1'.repeat(longestanswers)], ended: false },
    ];
    const verdicts = [];
    for (const session of cases) {
      const link = await encodelink(session);
      const opened = await decodelink(link);
      verdicts.push(await fits(session));
      assert.equal(verdicts.at(-1), !opened.problem, `${link.length} characters`);
      if (!opened.problem) assert.deepEqual(opened.lines, session.lines);
    }
    assert.deepEqual(verdicts, [true, false, false, true]);
  });
});

describe("today's links", () => {
  const cases = [
    ['', { lines: [], ended: false, step: 0 }],
    ['#', { lines: [], ended: false, step: 0 }],
    ['#in=1%205%203%0A5', { lines: ['1 5 3', '5'], ended: false, step: 2 }],
    ['#in=1%0A4&end', { lines: ['1', '4'], ended: true, step: 3 }],
    ['#end&in=6', { lines: ['6'], ended: true, step: 2 }],
    ['#end', { lines: [], ended: true, step: 1 }],
    ['#in=', { lines: [''], ended: false, step: 1 }],
    ['#in=%E0%A5%A9%20%3Cb%3E', { lines: ['३ <b>'], ended: false, step: 1 }],
    ['in=2', { lines: ['2'], ended: false, step: 1 }],
  ];
  for (const [fragment, session] of cases) {
    test(`open at their last step: ${JSON.stringify(fragment)}`, async () => {
      assert.deepEqual(await decodelink(fragment), session);
    });
  }
});

describe('a link that cannot be opened', () => {
  const compressed = (bytes) => deflateRawSync(bytes).toString('base64url');
  const cases = [
    ['#in=' + '1%0A'.repeat(11000), /too long to open \(44003 characters, at most 32768\)/],
    ['#v=1&z=' + 'A'.repeat(longestlink), /too long to open/],
    ['#in=%E0%A4%A', /malformed \(its answers are not percent-encoded/],
    ['#in=1&in=2', /malformed \("in=2" is not a part/],
    ['#in=1&end&end', /malformed \("end" is not a part/],
    ['#answers=1', /malformed \("answers=1" is not a part/],
    ['#v=2&z=AAAA', /another version of the page \(v=2\)/],
    ['#v=&z=AAAA', /another version of the page \(v=\)/],
    ['#v=1&v=1', /malformed \("v" is given twice/],
    ['#v=1&in=1', /malformed \("in=1" is not a part/],
    ['#v=1&end=1', /malformed \("end=1" is not a part/],
    ['#v=1&z', /malformed \("z" is not a part/],
    ['#v=1&=1', /malformed \("=1" is not a part/],
    ['#v=1&z=' + compressed('1') + '&z=' + compressed('2'), /malformed \("z" is given twice/],
    ['#v=1&z=a+b/', /malformed \(its answers are not base64url/],
    ['#v=1&z=AAAAA', /malformed \(its answers are not base64url/],
    ['#v=1&z=' + Buffer.from('not deflate at all').toString('base64url'), /malformed \(its answers are not compressed/],
    // Cut short. (Bytes after the end are refused by browsers, not by node.)
    ['#v=1&z=' + deflateRawSync('1 5 3\n5').subarray(0, 4).toString('base64url'), /not compressed/],
    ['#v=1&z=' + compressed(Buffer.from([0x31, 0xff, 0xfe, 0x0a])), /malformed \(its answers are not UTF-8/],
    ['#v=1&at=3&z=' + compressed('1\n2'), /malformed \(step "3" is not one of its 0 to 2\)/],
    ['#v=1&at=3&end&z=' + compressed('1\n2'), null],
    ['#v=1&at=-1', /step "-1" is not one/],
    ['#v=1&at=1e1', /step "1e1" is not one/],
    ['#v=1&at=', /step "" is not one/],
    ['#v=1&at=00000000000000000001&end', /step "00000000000000000001" is not one/],
    ['#v=1&at=\u202e1', /step "\?1" is not one/],
    ['#v=1&at=1&how=2&z=' + compressed('1 5 3'), null],
    ['#v=1&at=0&how=2&z=' + compressed('1 5 3'), /statement "2" is not one of step 0's/],
    ['#v=1&at=1&how=-2&z=' + compressed('1 5 3'), /statement "-2" is not one/],
    ['#v=1&at=1&how=2&how=3&z=' + compressed('1 5 3'), /"how" is given twice/],
    ['#v=1&at=1&how=2&action=2&z=' + compressed('1 5 3 2'), null],
    ['#v=1&at=1&action=2&z=' + compressed('1 5 3 2'), /action "2" is not one of a statement's/],
    ['#v=1&at=1&how=2&action=0&z=' + compressed('1 5 3 2'), /action "0" is not one/],
    ['#v=1&at=1&how=2&action=two&z=' + compressed('1 5 3 2'), /action "two" is not one/],
    // 24 MiB of answers in a link of about 32,000 characters.
    ['#v=1&z=' + deflateRawSync(Buffer.alloc(24 << 20, 0x31), { level: 9 }).toString('base64url'), /answers are too long to open \(over 1048576 bytes\)/],
  ];
  for (const [fragment, reason] of cases) {
    test(`says why in one line: ${fragment.slice(0, 40)}`, async () => {
      const opened = await decodelink(fragment);
      if (reason === null) {
        assert.equal(opened.problem, undefined);
        return;
      }
      assert.deepEqual(Object.keys(opened), ['problem']);
      assert.match(opened.problem, reason);
      assert.doesNotMatch(opened.problem, /[\n\r\u2028\u2029]/);
      assert.ok(opened.problem.length < 200, opened.problem);
    });
  }
});
