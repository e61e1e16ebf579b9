// steps.js reads the program's stepevents as src/stepreport.hpp lays them
// out in 32-bit WebAssembly: little-endian, 64 bytes each.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { decode, eventsize } from '../../steps.js';

// One event written field by field at its offset.
function event(view, at, { coeff = 0n, subject = 0, next = 0, expo = 0, line, kind, holds = 0, given = 0, part = 0, pointers = [] }) {
  view.setBigInt64(at, coeff, true);
  view.setUint32(at + 8, subject, true);
  view.setUint32(at + 12, next, true);
  view.setInt32(at + 16, expo, true);
  view.setUint16(at + 20, line, true);
  view.setUint8(at + 22, kind);
  view.setUint8(at + 23, holds);
  view.setUint16(at + 24, given, true);
  view.setUint8(at + 26, part);
  pointers.forEach((pointer, i) => view.setUint32(at + 28 + 4 * i, pointer, true));
}

test('events are read at any address, with 64-bit coefficients, null terms and the pointers named', () => {
  const memory = new ArrayBuffer(16 + 4 * eventsize);
  const view = new DataView(memory);
  // A term made with the widest coefficient and a negative exponent.
  event(view, 16, { coeff: -4294967296n, subject: 0x1230, expo: -7, line: 31, kind: 2 });
  // a and b compared, b already at the end of its list (null).
  event(view, 16 + eventsize, { line: 114, kind: 0, holds: 1, given: 0b11000, pointers: [0, 0, 0, 0x2000, 0] });
  // `from` given null, `at` given, the rest not named.
  event(view, 16 + 2 * eventsize, { line: 61, kind: 5, given: (1 << 6) | (1 << 8), pointers: [9, 9, 9, 9, 9, 9, 0x40, 9, 0] });
  // The right part of a condition, then a call that passes a term and no subject.
  event(view, 16 + 3 * eventsize, { coeff: 7n, expo: 2, line: 59, kind: 8, given: 1 << 2, pointers: [0, 0, 0x80] });
  assert.deepEqual(decode(memory, 16, 4), [
    { kind: 'allocated', line: 31, holds: null, part: 0, coeff: '-4294967296', expo: -7, subject: { id: 0x1230, coeff: '-4294967296', expo: -7, next: null }, pointers: {} },
    { kind: 'compared', line: 114, holds: true, part: 0, coeff: '0', expo: 0, subject: null, pointers: { a: 0x2000, b: null } },
    { kind: 'placed', line: 61, holds: null, part: 0, coeff: '0', expo: 0, subject: null, pointers: { at: 0x40, from: null } },
    { kind: 'calling', line: 59, holds: null, part: 0, coeff: '7', expo: 2, subject: null, pointers: { result: 0x80 } },
  ]);
  const [compared] = (() => {
    event(view, 16, { line: 28, kind: 0, holds: 0, part: 2 });
    return decode(memory, 16, 1);
  })();
  assert.equal(compared.part, 2);
});
