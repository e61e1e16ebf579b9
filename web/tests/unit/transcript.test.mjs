// The transcript a run keeps: within its bound whatever is written, what is
// left out counted to the character, and the segments' indices kept.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Transcript } from '../../transcript.js';

const text = (transcript) => transcript.segments.map((segment) => segment.text).join('');

test('a step that writes far more than the bound keeps the last part, from a line start, and counts the rest', () => {
  const transcript = new Transcript(1000);
  let written = '';
  transcript.add('echo', '2 2 2\n');
  written += '2 2 2\n';
  for (let listing = 0; listing < 500; listing++) {
    const line = ` ${listing} x ^ 1 +  1 x ^ 1\n`;
    transcript.add('out', line);
    written += line;
    assert.ok(transcript.chars <= 2000, 'never more than twice the bound held');
  }
  assert.equal(transcript.chars, text(transcript).length);
  assert.equal(transcript.leftout + transcript.chars, written.length, 'every character kept or counted');
  assert.ok(written.endsWith(text(transcript)), 'what is kept is the end');
  assert.ok(text(transcript).startsWith(' '), 'and starts a line');
  assert.ok(transcript.chars >= 1000 - 30, 'about the bound is kept');
  assert.ok(transcript.cuts > 0);
});

test('segments left out stay in place, empty, so that a step is found by its echo', () => {
  const transcript = new Transcript(100);
  let written = 0;
  for (let step = 1; step <= 50; step++) {
    for (const [kind, text] of [['echo', `${step}\n`], ['out', 'x'.repeat(9) + '\n'], ['err', 'e\n']]) {
      transcript.add(kind, text);
      written += text.length;
    }
  }
  assert.equal(transcript.segments.length, 150);
  assert.deepEqual(transcript.segments.slice(-3), [
    { kind: 'echo', text: '50\n' },
    { kind: 'out', text: 'xxxxxxxxx\n' },
    { kind: 'err', text: 'e\n' },
  ]);
  assert.deepEqual(transcript.segments[0], { kind: 'echo', text: '' });
  assert.equal(transcript.leftout + transcript.chars, written);
});

test('nothing is left out of a transcript within its bound, and an echo always starts a segment', () => {
  const transcript = new Transcript(1000);
  transcript.add('out', 'Enter: ');
  transcript.add('out', 'more\n');
  transcript.add('echo', '1\n');
  transcript.add('echo', '2\n');
  transcript.add('err', 'oops\n');
  assert.deepEqual(transcript.segments, [
    { kind: 'out', text: 'Enter: more\n' },
    { kind: 'echo', text: '1\n' },
    { kind: 'echo', text: '2\n' },
    { kind: 'err', text: 'oops\n' },
  ]);
  assert.equal(transcript.leftout, 0);
  assert.equal(transcript.cuts, 0);
});
