// The sessions kept in this browser, one per tab, for a reload: each under
// a key of its own (the page's path and the tab's id), so that two tabs
// never write over each other's and two copies of the page on one site keep
// sessions of their own. A tab's id lives in its sessionStorage, so a
// reload finds the tab's own session; a new tab opens the one used last.
// At most `limit` are kept: past it, a tab's session is not kept until one
// is forgotten, rather than another tab's dropped. They never leave the
// browser. No DOM here: `storage` and `tabstorage` are localStorage and
// sessionStorage or stand-ins.
import { endofinput } from './session.js';

export const limit = 20;

// The layout a session is stored in: { version, entries, shown, saved },
// and `unfinished: true` when not all its steps had been run (its opening
// stopped, or the page failed in it). One without a version is the layout
// before versions, read the same.
export const version = 1;

// Whether `kept` is a session as stored: { version, entries, shown }.
export function readable(kept) {
  const { entries, shown } = kept ?? {};
  return (
    (kept?.version === undefined || kept.version === version) &&
    Array.isArray(entries) &&
    entries.every((entry, index) => typeof entry === 'string' || (entry === endofinput && index === entries.length - 1)) &&
    Number.isInteger(shown) &&
    shown >= 0 &&
    shown <= entries.length
  );
}

export class KeptSessions {
  constructor(storage, tabstorage, path, { now = () => Date.now(), newid = () => crypto.randomUUID() } = {}) {
    this.storage = storage;
    this.tabstorage = tabstorage;
    this.path = path;
    this.newid = newid;
    this.now = now;
    // Sessions kept by an earlier page, before each tab had its own, are
    // under the path alone: still listed and opened.
    this.prefix = `polyadd:session:${path}`;
    let id = null;
    try {
      id = tabstorage.getItem(`polyadd:tab:${path}`);
      if (!id) {
        id = newid();
        tabstorage.setItem(`polyadd:tab:${path}`, id);
      }
    } catch {
      id ??= newid();
    }
    this.id = id;
    this.key = `${this.prefix}:${id}`;
  }

  // A tab the browser duplicated starts with its original's id: asked on
  // `channel` (a BroadcastChannel of the page's tabs), a live tab that holds
  // the id says so within `wait` ms, and this one takes an id of its own.
  // Every tab answers for its own id from then on.
  async claim(channel, wait = 150) {
    let taken = false;
    channel.addEventListener('message', ({ data }) => {
      if (data?.ask === this.id) channel.postMessage({ holds: this.id });
      else if (data?.holds === this.id) taken = true;
    });
    channel.postMessage({ ask: this.id });
    await new Promise((resolve) => setTimeout(resolve, wait));
    if (!taken) return;
    this.id = this.newid();
    this.key = `${this.prefix}:${this.id}`;
    try {
      this.tabstorage.setItem(`polyadd:tab:${this.path}`, this.id);
    } catch {
      // kept for this page only
    }
  }

  // Stores { entries, shown } as this tab's session; throws what the storage
  // throws (full, barred), and a RangeError when `limit` sessions are kept
  // already by other tabs.
  save({ entries, shown, unfinished = false }) {
    const text = JSON.stringify({ version, entries, shown, saved: this.now(), ...(unfinished ? { unfinished } : {}) });
    if (this.storage.getItem(this.key) === null && this.list().length >= limit) {
      throw new RangeError(`${limit} sessions are kept already`);
    }
    this.storage.setItem(this.key, text);
  }

  read(key) {
    try {
      const kept = JSON.parse(this.storage.getItem(key));
      if (!readable(kept)) return null;
      return { key, entries: kept.entries, shown: kept.shown, saved: Number(kept.saved) || 0, unfinished: kept.unfinished === true };
    } catch {
      return null;
    }
  }

  // Every session kept that can be read, as { key, entries, shown, saved,
  // mine }, the one used last first.
  list() {
    const kept = [];
    try {
      for (let index = 0; index < this.storage.length; index++) {
        const key = this.storage.key(index);
        if (key !== this.prefix && !key?.startsWith(`${this.prefix}:`)) continue;
        const session = this.read(key);
        if (session) kept.push({ ...session, mine: key === this.key });
      }
    } catch {
      // A storage barred: nothing is kept.
    }
    return kept.sort((a, b) => b.saved - a.saved);
  }

  // The session to open in this tab: its own when it has one (a reload),
  // else the one used last in any tab (not this tab's until it changes it),
  // or null. This tab's own that cannot be read (damaged, or of another
  // layout or a newer page) is kept aside first, never written over:
  // `unread` tells of it then, as { key, text, problem }.
  load() {
    this.unread = null;
    let text = null;
    try {
      text = this.storage.getItem(this.key);
    } catch {
      // A storage barred: nothing is kept.
    }
    if (text !== null) {
      const own = this.read(this.key);
      if (own) return own;
      this.unread = { key: this.setaside(text), text, problem: unreadable(text) };
    }
    return this.list()[0] ?? null;
  }

  // Moves `text`, this tab's own session that cannot be read, to a key of
  // its own out of the sessions' way; where that cannot be written, this
  // tab takes a new key instead and leaves it where it is. Returns where it
  // is kept.
  setaside(text) {
    const key = `polyadd:aside:${this.path}:${this.newid()}`;
    try {
      this.storage.setItem(key, text);
      this.storage.removeItem(this.key);
      return key;
    } catch {
      const where = this.key;
      this.id = this.newid();
      this.key = `${this.prefix}:${this.id}`;
      try {
        this.tabstorage.setItem(`polyadd:tab:${this.path}`, this.id);
      } catch {
        // kept for this page only
      }
      return where;
    }
  }

  // This tab keeps its session under a new key from now on: what it kept
  // before stays, as any other tab's.
  renew() {
    this.id = this.newid();
    this.key = `${this.prefix}:${this.id}`;
    try {
      this.tabstorage.setItem(`polyadd:tab:${this.path}`, this.id);
    } catch {
      // kept for this page only
    }
  }

  forget(key) {
    if (key !== this.prefix && !key.startsWith(`${this.prefix}:`)) return;
    try {
      this.storage.removeItem(key);
    } catch {
      // A storage barred keeps nothing to forget.
    }
  }
}

// Why a stored session cannot be read, in a few words.
export function unreadable(text) {
  let kept;
  try {
    kept = JSON.parse(text);
  } catch {
    return 'it is not valid JSON';
  }
  if (kept === null || typeof kept !== 'object' || Array.isArray(kept)) return 'it is not a session';
  if (kept.version !== undefined && kept.version !== version) {
    return Number.isInteger(kept.version) && kept.version > version
      ? `a newer page kept it (layout ${kept.version})`
      : 'it is of another layout';
  }
  if (!Array.isArray(kept.entries)) return 'it has no list of answers';
  if (!kept.entries.every((entry, index) => typeof entry === 'string' || (entry === endofinput && index === kept.entries.length - 1))) {
    return 'its answers are not all text';
  }
  return 'its step is not one of its answers';
}

// A stored session that cannot be read, to download: its answers as an
// answers file, one a line, where it has a list of them (what is not text
// left out); else the text as it was stored.
export function salvage(text) {
  try {
    const { entries } = JSON.parse(text) ?? {};
    if (Array.isArray(entries)) {
      return { answers: true, text: entries.filter((entry) => typeof entry === 'string').map((entry) => entry + '\n').join('') };
    }
  } catch {
    // not JSON: given as it is
  }
  return { answers: false, text };
}
