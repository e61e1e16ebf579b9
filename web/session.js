// The session behind the page, without the page: the entries submitted (each
// a step), the step shown and the run of the program that shows it, moving in
// time, branching, and answers saved and opened (links are link.js's). Every
// change goes through `move`, one at a time; a move in time cancels long work
// still under way, so that the last thing asked for is what is shown.
//
// A run is made by `makerun()` and has start(), feed(line), end() (each
// resolving once the program waits for input or has ended) and `finished`.
// What each step did (its facts: the prompts it answered, the action it
// was) is read from a run that has been there by `readfacts(run, step)`, and
// kept here with the entries, so that it changes exactly when they do.
// The program is deterministic, so a run fed the same entries is in the same
// state: a step is reached by feeding a run that is at or before it.

// The entry for "End input".
export const endofinput = null;

export function entrytext(entry) {
  return entry === endofinput ? 'End input' : entry;
}

// --- answers in and out ----------------------------------------------------

// The answers up to `step` as a file, one line per step, each ended by a
// newline. "End input" is the file's end, so it adds nothing: the native
// program reading the file meets the end of its input just there.
export function answerstext(entries, step = entries.length) {
  let text = '';
  for (const entry of entries.slice(0, step)) {
    if (entry === endofinput) break;
    text += entry + '\n';
  }
  return text;
}

// The lines of an answers file: CR LF, CR and LF all end a line, a UTF-8
// byte-order mark is dropped, and a last line without its newline still
// counts. The file's end is not taken as End input, so that the session can
// go on from there.
export function parseanswers(text) {
  const lines = text.replace(/^\uFEFF/, '').split(/\r\n|\r|\n/);
  if (lines[lines.length - 1] === '') lines.pop();
  return lines;
}

// Whether a file's bytes start with a UTF-16 byte-order mark (LE or BE),
// as Notepad's "Unicode" saves.
export function isutf16(bytes) {
  return bytes.length >= 2 && ((bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff));
}

// --- the session -----------------------------------------------------------

// Lets the page breathe between slices of long work: a task of its own, not
// a microtask, so that input and painting come in between.
export function nextturn() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

// Thrown inside a move that a newer move has cancelled.
class Cancelled extends Error {}

// Thrown inside a move when a run ended because the page failed, not the
// program (its `failure`): the program did not end there.
export class PageFailure extends Error {
  constructor(failure) {
    super(String(failure?.message ?? failure));
    this.failure = failure;
  }
}

export class Session {
  // `onchange()` is called when what is shown has changed; `onprogress(done,
  // total, detail)` while long work runs (`detail`, when given, is how far
  // the next step's line is read, as { read, size } in bytes, or how much
  // output is written again, as { written }), and `onprogress(null)` once
  // it is over.
  // `slice` is how long (ms) work may run before the page gets a turn.
  // `onfailure(error)` is called when the page failed in a move (its runs'
  // `failure`, or an exception): every entry is kept, and the step shown
  // is one a sound run is at.
  constructor(makerun, { onchange = () => {}, onprogress = () => {}, onproblem = () => {}, slice = 25,
    now = () => performance.now(), turn = nextturn, readfacts = () => null,
    onfailure = (error) => onproblem(`Something went wrong: ${error}`) } = {}) {
    this.makerun = makerun;
    this.readfacts = readfacts;
    // What each step did, by step, once a run has been there; only for the
    // entries as they stand.
    this.facts = new Map();
    this.onchange = onchange;
    this.onprogress = onprogress;
    this.onproblem = onproblem;
    this.onfailure = onfailure;
    this.slice = slice;
    this.now = now;
    this.turn = turn;
    this.entries = [];
    this.shown = 0;
    this.run = null;
    // Runs kept still at earlier steps, by step, to step back from: at most
    // one per stretch of `spacing()` steps.
    this.kept = new Map();
    this.work = Promise.resolve();
    this.waiting = 0; // moves queued or under way
    this.pending = new Set(); // the tokens of moves that a move in time cancels
    this.moves = 0; // moves asked for so far: background work stops at a new one
    this.sliceend = 0;
    this.batch = 16; // entries fed at once in a replay
    this.holds = 0; // work of the page's own that keeping runs waits for
    // Set while some entries have not been run since the session was
    // opened (a move stopped or failed): whether the program reads them
    // all is not known yet.
    this.unfinished = false;
  }

  // Holds back keeping runs (keepruns) until the function returned is
  // called: for work of the page's own that the user waits for.
  hold() {
    this.holds++;
    let released = false;
    return () => {
      if (released) return;
      released = true;
      this.holds--;
      if (this.holds === 0 && this.waiting === 0) this.keepruns();
    };
  }

  get busy() {
    return this.waiting > 0;
  }

  // What step `step` did (whatever readfacts gives), or null when no run
  // has been there yet. Step 0 and End input did nothing.
  factsof(step) {
    if (step <= 0 || step > this.entries.length || this.entries[step - 1] === endofinput) return null;
    if (this.facts.has(step)) return this.facts.get(step);
    if (step > this.shown || !this.run) return null;
    const facts = this.readfacts(this.run, step);
    if (facts !== null) this.facts.set(step, facts);
    return facts;
  }

  // The entries from step `step` + 1 on are gone: so is what they did.
  cut(step) {
    this.entries.length = step;
    for (const kept of this.kept.keys()) if (kept > step) this.kept.delete(kept);
    for (const known of this.facts.keys()) if (known > step) this.facts.delete(known);
  }

  // Steps between kept runs: a step back feeds at most about this many
  // entries, and keeping them all costs a run per stretch.
  spacing() {
    return Math.max(250, Math.ceil(this.entries.length / 24));
  }

  // The one way the session changes. A move is
  //   { type: 'lines', lines }   lines typed or pasted, at the step shown
  //   { type: 'end' }            End input, at the step shown
  //   { type: 'go', step }       show another step
  //   { type: 'open', entries, step }
  //                              a new session: a link's, a file's or a kept
  //                              one's entries, shown at `step` (the last
  //                              step when none is given)
  //   { type: 'restart' }        an empty session
  // Each waits for the one before it.
  move(change) {
    // A line or End input is never given up; a paste or a move in time is,
    // once another move in time comes.
    const keep = change.type === 'end' || (change.type === 'lines' && change.lines.length === 1);
    const input = change.type === 'lines' || change.type === 'end';
    if (!input) for (const token of this.pending) token.cancelled = true;
    const token = { cancelled: false };
    if (!keep) this.pending.add(token);
    this.moves++;
    this.waiting++;
    this.work = this.work
      .then(async () => {
        if (token.cancelled) return;
        this.sliceend = this.now() + this.slice;
        try {
          await this.perform(change, token);
          // What is shown is drawn in a task of its own after long work.
          if (this.now() - (this.sliceend - this.slice) > this.slice / 4) await this.turn();
        } catch (error) {
          if (!(error instanceof Cancelled)) throw error;
        }
      })
      .catch((error) => this.failed(error))
      .finally(() => {
        this.pending.delete(token);
        this.waiting--;
        this.onprogress(null);
        this.onchange();
        if (this.waiting === 0) this.keepruns();
      });
    return this.work;
  }

  // Stops the move under way and those queued that a move in time gives
  // up (a paste, an opening, a move in time): the session stays at the
  // furthest step reached. True when there was one to stop.
  stop() {
    let stopped = false;
    for (const token of this.pending) {
      stopped ||= !token.cancelled;
      token.cancelled = true;
    }
    return stopped;
  }

  // The run's own output, as a Blob, or null where it wrote too much to
  // keep (then output() or writeagain() has it written again).
  keptoutput() {
    return this.run.output();
  }

  // Every byte the program wrote up to the step shown, as a Blob: the run's
  // own, or written again (writeagain). Null when stopped meanwhile.
  async output() {
    const kept = this.keptoutput();
    if (kept) return kept;
    const pieces = [];
    const written = await this.writeagain(async (piece) => pieces.push(piece));
    return written ? new Blob(pieces, { type: 'text/plain' }) : null;
  }

  // Has the program write its output up to the step shown again, in a run
  // made for it (`makerun({ wholeoutput: true })`), fed in batches with a
  // turn for the page between them, saying how far it is. What it writes
  // is handed to `write` (async, given a Blob) a piece at a time, also in
  // the middle of a step that writes gigabytes, and not kept. False when
  // stopped meanwhile (stop()), which may be in the middle of a step.
  async writeagain(write) {
    const entries = this.entries.slice(0, this.shown);
    const token = { cancelled: false };
    this.pending.add(token);
    let done = 0;
    let written = 0;
    const handon = async (piece) => {
      written += piece.size;
      await write(piece);
    };
    let giveup;
    const stopped = new Promise((resolve) => (giveup = () => resolve('stopped')));
    try {
      const run = this.makerun({ wholeoutput: true });
      run.onoutput = handon;
      run.onturn = () => {
        if (token.cancelled) {
          run.abandon();
          giveup();
        } else {
          this.onprogress(done, entries.length, { written });
        }
      };
      await run.start();
      this.check(run);
      for (let at = 0; at < entries.length && !run.finished; at += this.batch) {
        if ((await Promise.race([run.feedmany(entries.slice(at, at + this.batch)), stopped])) === 'stopped') return false;
        this.check(run);
        await handon(run.takeoutput());
        done = Math.min(at + this.batch, entries.length);
        this.onprogress(done, entries.length, { written });
        await this.turn();
        if (token.cancelled) return false;
      }
      // What the loop did not take: the first menu, when there are no entries.
      await handon(run.takeoutput());
      return true;
    } finally {
      this.pending.delete(token);
      this.onprogress(null);
    }
  }

  // The run ended because the page failed: not the program's end.
  check(run) {
    if (run.failure) throw new PageFailure(run.failure);
  }

  // The page failed in a move. No entry is dropped: a run that failed is
  // replaced by a sound one at the step shown, and the entries after it
  // are left to run again.
  async failed(error) {
    try {
      if (this.run?.failure) {
        this.run = null;
        await this.showstep(this.shown, { cancelled: false });
      }
    } catch {
      this.run = null;
      this.shown = 0;
    }
    if (this.shown < this.entries.length) this.unfinished = true;
    this.onfailure(error instanceof PageFailure ? error.failure : error);
  }

  // Gives the page a turn once the slice is used up; throws Cancelled when
  // the move has been overtaken meanwhile.
  async breathe(token, done, total) {
    if (token.cancelled) throw new Cancelled();
    if (this.now() < this.sliceend) return;
    this.onprogress(done, total);
    await this.turn();
    if (token.cancelled) throw new Cancelled();
    this.sliceend = this.now() + this.slice;
  }

  async perform(change, token) {
    switch (change.type) {
      case 'lines':
        return this.submit(change.lines, token);
      case 'end':
        return this.submit([endofinput], token);
      case 'go':
        if (change.step < 0 || change.step > this.entries.length) return;
        return this.showstep(change.step, token);
      case 'open':
      case 'restart':
        // Shown from step 0 on as it goes, so that a move that cancels the
        // opening finds the session at the furthest step reached.
        this.entries = change.type === 'open' ? [...change.entries] : [];
        this.unfinished = this.entries.length > 0;
        this.kept.clear();
        this.facts.clear();
        this.run = null;
        [this.run, this.shown] = await this.runbefore(0);
        // Through to the end first, so that lines past the program's end
        // are found (and dropped) before any step is shown.
        await this.showstep(this.entries.length, token);
        if (change.step !== undefined && change.step < this.shown) {
          return this.showstep(Math.max(0, change.step), token);
        }
        return;
      default:
        throw new Error(`no such move: ${change.type}`);
    }
  }

  // Entries typed at the step shown: later ones are a branch given up. Each
  // counts as soon as the program has answered it, so a paste cut short
  // keeps what went in.
  async submit(lines, token) {
    try {
      await this.submitall(lines, token);
    } catch (error) {
      if (error instanceof Cancelled && lines.length > 1) {
        this.onproblem(`Stopped sending the pasted lines at step ${this.shown}.`);
      }
      throw error;
    }
  }

  async submitall(lines, token) {
    for (const [done, entry] of lines.entries()) {
      if (this.run.finished) {
        this.onproblem('The program has ended: step back, or start again, to go on.');
        break;
      }
      if (this.shown < this.entries.length) this.cut(this.shown);
      this.entries.push(entry);
      await (entry === endofinput ? this.run.end() : this.run.feed(entry));
      this.check(this.run);
      this.shown++;
      this.unfinished = false;
      if (lines.length > 1) await this.breathe(token, done + 1, lines.length);
    }
  }

  // The run of the program at `step`: the one shown when it is not past it,
  // else a kept one, else a new one; then fed up to `step`.
  async showstep(step, token) {
    let run = this.run;
    let at = this.shown;
    if (run === null || at > step || this.nearestkept(step) > at) {
      [run, at] = await this.runbefore(step);
    }
    const start = at;
    // Shown as it goes when it goes forward from what is shown, so that a
    // cancelled move leaves the furthest step reached; a run from further
    // back replaces the shown one only once it arrives.
    const inplace = run === this.run;
    const wasfinished = run.finished;
    try {
      while (at < step && !run.finished) {
        const count = Math.min(this.batch, step - at);
        at = await this.advance(run, at, count, token, (line, reached) => this.onprogress(reached - start, step - start, line));
        this.check(run);
        if (inplace) this.shown = at;
        // Every entry has run: a stop from here on leaves nothing unrun.
        if (inplace && at === this.entries.length) this.unfinished = false;
        await this.breathe(token, at - start, step - start);
      }
    } catch (error) {
      if (run.abandoned) {
        // Stopped in the middle of a line: the run shown is replaced by a
        // sound one at the last step it finished.
        if (inplace) {
          this.shown = run.reached;
          this.run = null;
          await this.showstep(this.shown, { cancelled: false });
        }
      } else if (!inplace) {
        this.keep(run, at);
      }
      throw error;
    }
    if (run.finished) {
      // Entries past the program's end are never read: they are no steps.
      // (Those of the last batch fed are counted by the run.)
      const read = wasfinished ? at : at - (run.unread?.() ?? 0);
      if (read < this.entries.length) {
        const dropped = this.entries.length - read;
        this.cut(read);
        this.onproblem(
          `The program ended at step ${read}; the ${dropped === 1 ? 'line' : `${dropped} lines`} after it ` +
            `${dropped === 1 ? 'was' : 'were'} not sent. Start again to go on.`,
        );
      }
      step = Math.min(step, read);
    }
    at = step;
    if (!inplace) {
      if (this.run) this.keep(this.run, this.shown);
      this.run = run;
    }
    this.shown = at;
    if (at === this.entries.length || run.finished) this.unfinished = false;
  }

  // Feeds `count` entries from `at` on to `run` at once, and returns the
  // step it is at then. The count of the next batch follows how long this
  // one took, so that a batch stays well within a slice.
  // In a line long enough to give the page turns, `online({ read, size },
  // reached)` hears how far the program has read it and the step before it,
  // and a move cancelled meanwhile gives the run up there (Cancelled).
  async advance(run, at, count, token = null, online = () => {}) {
    const began = this.now();
    const before = run.linesread;
    const fed = run.feedmany(this.entries.slice(at, at + count));
    if (token === null) {
      await fed;
    } else {
      let stopped;
      const stop = new Promise((resolve, reject) => (stopped = reject));
      run.onturn = () => {
        if (token.cancelled) {
          run.abandon();
          // The lines before this one were read whole.
          run.reached = at + (run.linesread - before);
          stopped(new Cancelled());
          return;
        }
        const line = run.lineprogress?.();
        if (line) online(line, at + (run.linesread - before));
      };
      try {
        await Promise.race([fed, stop]);
      } finally {
        run.onturn = null;
      }
    }
    const took = this.now() - began;
    if (took < this.slice / 10) this.batch = Math.min(this.batch * 2, 4096);
    else if (took > this.slice / 3) this.batch = Math.max(1, this.batch >> 1);
    return at + count;
  }

  // The kept run nearest at or before `step`, taken out of the kept ones,
  // with its step; or a new run at step 0.
  async runbefore(step) {
    const best = this.nearestkept(step);
    if (best >= 0) {
      const run = this.kept.get(best);
      this.kept.delete(best);
      return [run, best];
    }
    const run = this.makerun();
    await run.start();
    this.check(run);
    return [run, 0];
  }

  // The step of the kept run nearest at or before `step`, or -1.
  nearestkept(step) {
    let best = -1;
    for (const kept of this.kept.keys()) if (kept <= step && kept > best) best = kept;
    return best;
  }

  // Keeps a run still at `step` unless its stretch has one as early: the
  // earlier, the more steps of the stretch it can reach.
  keep(run, step) {
    if (run.finished || step > this.entries.length) return;
    const spacing = this.spacing();
    const stretch = Math.floor(step / spacing);
    for (const kept of this.kept.keys()) {
      if (Math.floor(kept / spacing) !== stretch) continue;
      if (kept <= step) return;
      this.kept.delete(kept);
    }
    this.kept.set(step, run);
  }

  // While nothing else is asked for, makes a run at every stretch's first
  // step that has none, so that any step back feeds a short way.
  // Stops at once when a move comes.
  async keepruns() {
    if (this.keeping || this.holds > 0) return;
    this.keeping = true;
    try {
      const spacing = this.spacing();
      const moves = this.moves;
      const moved = () => this.moves !== moves || this.waiting > 0 || this.holds > 0;
      // Not past the step reached of a session stopped before its end: the
      // steps after it are run only when asked for.
      const last = this.unfinished ? this.shown : this.entries.length;
      for (let step = 0; step <= last; step += spacing) {
        if (moved()) return;
        if (this.kept.has(step)) continue;
        const run = this.makerun();
        await run.start();
        let at = 0;
        while (at < step && !run.finished) {
          at = await this.advance(run, at, Math.min(this.batch, step - at));
          await this.turn();
          if (moved()) return;
        }
        // A run the page failed in is of no use to step back from.
        if (run.failure) return;
        if (moved()) return;
        this.keep(run, at);
        await this.turn();
      }
    } finally {
      this.keeping = false;
    }
  }
}
