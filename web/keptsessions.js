// The session kept in this browser for a reload, under the page's own path
// so that two copies of the page on one site keep sessions of their own. It
// never leaves the browser. No DOM here: `storage` is localStorage or a
// stand-in.
import { endofinput } from './session.js';

// Whether `kept` is a session as stored: { entries, shown }.
export function readable(kept) {
  const { entries, shown } = kept ?? {};
  return (
    Array.isArray(entries) &&
    entries.every((entry, index) => typeof entry === 'string' || (entry === endofinput && index === entries.length - 1)) &&
    Number.isInteger(shown) &&
    shown >= 0 &&
    shown <= entries.length
  );
}

export class KeptSessions {
  constructor(storage, path) {
    this.storage = storage;
    this.key = `polyadd:session:${path}`;
  }

  // Stores { entries, shown }; throws what the storage throws (full, barred).
  save({ entries, shown }) {
    this.storage.setItem(this.key, JSON.stringify({ entries, shown }));
  }

  // The session kept, as { entries, shown }, or null.
  load() {
    try {
      const kept = JSON.parse(this.storage.getItem(this.key));
      return readable(kept) ? { entries: kept.entries, shown: kept.shown } : null;
    } catch {
      return null;
    }
  }
}
