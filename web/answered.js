// Which prompts each line answered, read from what the program wrote: the
// prompt it was waiting at when the line was read, and every prompt it wrote
// while the line lasted (a line `1 5 3` answers the choice, the coefficient
// and the exponent), but not the prompt it waits at once the line is used
// up. A prompt is a line of output ending in a colon, as the program writes
// them. No DOM here.

const prompt = /^\s*(\S.*?)\s*:\s*$/;

const promptof = (line) => line.match(prompt)?.[1] ?? null;

// Follows a run's transcript ({ kind: 'out' | 'err' | 'echo', text }, the
// last segment still growing) as it grows; `prompts(k)` is what the k-th
// line read (1-based) answered.
export class Answered {
  constructor() {
    this.done = 0; // segments read to the end
    this.steps = []; // the prompts of each line already followed by another
    this.current = null; // the prompts of the line being read, so far
    this.partial = ''; // output since the last line end
  }

  // Reads the segments that can no longer grow.
  update(transcript) {
    for (; this.done < transcript.length - 1; this.done++) this.read(transcript[this.done]);
    return this;
  }

  read(segment) {
    if (segment.kind === 'echo') {
      if (this.current) this.steps.push(this.current);
      const waiting = promptof(this.partial);
      this.current = waiting ? [waiting] : [];
      this.partial = '';
      return;
    }
    const lines = (this.partial + segment.text).split('\n');
    this.partial = lines.pop();
    if (!this.current) return;
    for (const line of lines) {
      const found = promptof(line);
      if (found) this.current.push(found);
    }
  }

  // The prompts the `line`-th line read answered, or null when it has not
  // been read.
  prompts(line, transcript) {
    this.update(transcript);
    if (line <= this.steps.length) return this.steps[line - 1];
    if (line !== this.steps.length + 1) return null;
    // The line being read: with what the last segment has said so far.
    const copy = Object.assign(new Answered(), this, { steps: [], current: this.current && [...this.current] });
    const last = transcript[transcript.length - 1];
    if (last) copy.read(last);
    return last?.kind === 'echo' && this.current ? copy.steps[0] : copy.current;
  }
}
