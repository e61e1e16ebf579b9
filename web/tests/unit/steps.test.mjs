// steps.js reads the program's stepevents as src/stepreport.hpp lays them
// out in 32-bit WebAssembly: little-endian, 88 bytes each.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { decode, eventsize } from '../../steps.js';

// One event written field by field at its offset.
function event(view, at, { coeff = 0n, subject = 0, next = 0, expo = 0, line, kind, holds = 0, given = 0, part = 0, pointers = [],
  frames = 0, inscope = 0, argcoeff = 0n, argexpo = 0 }) {
  view.setBigInt64(at, coeff, true);
  view.setUint32(at + 8, subject, true);
  view.setUint32(at + 12, next, true);
  view.setInt32(at + 16, expo, true);
  view.setUint16(at + 20, line, true);
  view.setUint8(at + 22, kind);
  view.setUint8(at + 23, holds);
  view.setUint16(at + 24, given, true);
  view.setUint8(at + 26, part);
  view.setUint8(at + 27, frames);
  pointers.forEach((pointer, i) => view.setUint32(at + 28 + 4 * i, pointer, true));
  view.setUint16(at + 68, inscope, true);
  view.setBigInt64(at + 72, argcoeff, true);
  view.setInt32(at + 80, argexpo, true);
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
    { kind: 'allocated', line: 31, holds: null, part: 0, coeff: '-4294967296', expo: -7, subject: { id: 0x1230, coeff: '-4294967296', expo: -7, next: null }, pointers: {}, frames: [], scope: {} },
    { kind: 'compared', line: 114, holds: true, part: 0, coeff: '0', expo: 0, subject: null, pointers: { a: 0x2000, b: null }, frames: [], scope: {} },
    { kind: 'placed', line: 61, holds: null, part: 0, coeff: '0', expo: 0, subject: null, pointers: { at: 0x40, from: null }, frames: [], scope: {} },
    { kind: 'calling', line: 59, holds: null, part: 0, coeff: '7', expo: 2, subject: null, pointers: { result: 0x80 }, frames: [], scope: {} },
  ]);
  const [compared] = (() => {
    event(view, 16, { line: 28, kind: 0, holds: 0, part: 2 });
    return decode(memory, 16, 1);
  })();
  assert.equal(compared.part, 2);
});

test('every variable in scope comes with its frame, and a from names the variable it points at', () => {
  const memory = new ArrayBuffer(2 * eventsize);
  const view = new DataView(memory);
  const slot = (...slots) => slots.reduce((bits, at) => bits | (1 << at), 0);
  // insertnode below polyadd, at its walk: polyadd's first, second, result,
  // its own from (slot 9), a and b; insertnode's head, coeff and expo, from,
  // term and at. polyadd's `from` is what insertnode's points at.
  const pointers = [0x10, 0x20, 0x30, 0x10, 0, 0x30, 0x30, 0x40, 0x30, 0x30];
  event(view, 0, { line: 36, kind: 1, given: 1 << 6, pointers, frames: 3, inscope: slot(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), argcoeff: -9007199254740993n, argexpo: -2 });
  // polyadd alone, naming its from: the one of slot 9.
  event(view, eventsize, { line: 70, kind: 6, given: (1 << 2) | (1 << 8), pointers: [0x10, 0x20, 0x30, 0, 0, 0, 0, 0, 0, 0x50], frames: 1, inscope: slot(0, 1, 2, 9) });
  const [walking, added] = decode(memory, 0, 2);
  assert.deepEqual(walking.frames, [
    { fn: 'polyadd', variables: [{ name: 'first', id: 0x10 }, { name: 'second', id: 0x20 }, { name: 'result', id: 0x30 }, { name: 'from', id: 0x30 }, { name: 'a', id: 0x10 }, { name: 'b', id: null }] },
    { fn: 'insertnode', variables: [{ name: 'head', id: 0x30 }, { name: 'coeff', value: '-9007199254740993' }, { name: 'expo', value: -2 }, { name: 'from', refers: "polyadd's from" }, { name: 'term', id: 0x40 }, { name: 'at', id: 0x30 }] },
  ]);
  assert.deepEqual(walking.scope, { first: 0x10, second: 0x20, result: 0x30, from: 0x30, a: 0x10, b: null, head: 0x30, term: 0x40, at: 0x30 });
  assert.deepEqual(walking.pointers, { at: 0x30 });
  assert.deepEqual(added.pointers, { result: 0x30, from: 0x50 });
  assert.deepEqual(added.frames, [{ fn: 'polyadd', variables: [{ name: 'first', id: 0x10 }, { name: 'second', id: 0x20 }, { name: 'result', id: 0x30 }, { name: 'from', id: 0x50 }] }]);
});
