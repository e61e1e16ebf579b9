// Stand-ins the unit tests share: a Storage kept in memory, and a run of
// the program that remembers what it was fed.
import assert from 'node:assert/strict';
import { endofinput } from '../../session.js';

// localStorage's and sessionStorage's interface, over a Map.
export class Storage {
  constructor() {
    this.items = new Map();
  }
  get length() {
    return this.items.size;
  }
  key(index) {
    return [...this.items.keys()][index] ?? null;
  }
  getItem(key) {
    return this.items.has(key) ? this.items.get(key) : null;
  }
  setItem(key, value) {
    this.items.set(key, String(value));
  }
  removeItem(key) {
    this.items.delete(key);
  }
}

// A stand-in for a run of the program: it ends at End input or at "6", as
// the program does.
export class FakeRun {
  static fed = 0; // lines fed to every run, to count the work
  static clock = 0; // each line takes a millisecond
  constructor() {
    this.lines = [];
    this.finished = false;
  }
  async start() {}
  async feed(line) {
    assert.ok(!this.finished, 'fed after the program ended');
    FakeRun.fed++;
    FakeRun.clock++;
    this.lines.push(line);
    if (line === '6') this.finished = true;
  }
  async end() {
    this.lines.push(endofinput);
    this.finished = true;
  }
  // Lines after the end are never read.
  async feedmany(lines) {
    this.left = 0;
    for (const [index, line] of lines.entries()) {
      if (this.finished) {
        this.left = lines.length - index;
        break;
      }
      await (line === endofinput ? this.end() : this.feed(line));
    }
  }
  unread() {
    return this.left ?? 0;
  }
  get linesread() {
    return this.lines.length;
  }
}
