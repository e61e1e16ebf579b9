// What a terminal would show of a run: the program's output and the echoed
// input, as segments { kind: 'out' | 'err' | 'echo', text }, the last one
// still growing. Only the last `limit` characters or so are kept: one line
// can make the program write gigabytes (a listing of 80,000 terms, 2,000
// times), more than a string can hold. What is left out of the front is
// counted; "Save output" keeps every byte elsewhere. No DOM here.

// Characters kept: a session of 10,000 steps typed at the menu writes about
// 3.5 million, all kept for its printout. Trimmed only once twice as many
// are held, so that trimming costs little per character written.
export const transcriptlimit = 4_000_000;

export class Transcript {
  constructor(limit = transcriptlimit) {
    this.limit = limit;
    // A segment's index never changes (answered.js finds steps by their
    // echoes' indices): one left out is kept, empty.
    this.segments = [];
    this.chars = 0; // characters held
    this.first = 0; // the first segment not emptied
    this.leftout = 0; // characters left out of the front
    this.cuts = 0; // times the front was cut
  }

  // Adds to the last segment when of the same kind, unless `apart` (an
  // echo always is: each is a line read).
  add(kind, text, apart = kind === 'echo') {
    const last = this.segments[this.segments.length - 1];
    if (!apart && last && last.kind === kind) last.text += text;
    else this.segments.push({ kind, text });
    this.chars += text.length;
    if (this.chars > 2 * this.limit) this.trim();
  }

  // Leaves out the front, down to `limit` characters, from a line's start
  // where one is near.
  trim() {
    const { segments } = this;
    let excess = this.chars - this.limit;
    while (excess > 0) {
      const segment = segments[this.first];
      if (segment.text.length <= excess && this.first < segments.length - 1) {
        excess -= segment.text.length;
        this.leftout += segment.text.length;
        this.chars -= segment.text.length;
        segments[this.first] = { kind: segment.kind, text: '' };
        this.first++;
        continue;
      }
      let cut = Math.min(excess, segment.text.length);
      const lineend = segment.text.indexOf('\n', cut - 1);
      if (lineend >= 0 && lineend - cut < 1000) cut = lineend + 1;
      // Never half a character written in two code units.
      else if (/[\uDC00-\uDFFF]/.test(segment.text[cut] ?? '')) cut++;
      segment.text = segment.text.slice(cut);
      this.leftout += cut;
      this.chars -= cut;
      excess = 0;
    }
    this.cuts++;
  }
}
