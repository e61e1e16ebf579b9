// Which links' sessions are large enough to ask before running them.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { endofinput } from '../../session.js';
import { largebytes, largesession, largesteps } from '../../linkflow.js';

test('a session is large past so many steps or so many bytes of answers, and says how large', () => {
  const cases = [
    [['1 5 3', '2', endofinput], null, 'a short session'],
    [Array(10000).fill('1 1 1'), null, 'a teacher’s 10,000 steps'],
    [Array(largesteps).fill('2'), null, 'just within the steps'],
    [[...Array(largesteps).fill('2'), '2'], '20,001 steps, 40 KB of answers', 'one step more'],
    [['x'.repeat(largebytes - 1)], null, 'just within the bytes, line end included'],
    [['x'.repeat(largebytes)], '1 step, 65 KB of answers', 'one byte more'],
    [['é'.repeat(largebytes / 2)], '1 step, 65 KB of answers', 'counted in bytes, as sent'],
    [[Array(30000).fill('1 1 1').join(' '), ...Array(400000).fill('2')], '400,001 steps, 958 KB of answers', 'in KB below a megabyte'],
    [['x'.repeat(3 << 20)], '1 step, 3.0 MB of answers', 'in MB past one'],
  ];
  for (const [entries, large, what] of cases) assert.equal(largesession(entries), large, what);
});
