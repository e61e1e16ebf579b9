// Undo for what drops steps: an answer sent at an earlier step, which
// replaces the later ones, and a session opened or started in the place of
// another. The status line offers the session before back. No DOM here:
// `move(change)` is the session's move, `say(text, problem, action)` the
// status line's, `own()` makes the session shown this tab's own.
import { stepsof } from './linkflow.js';

export class Undo {
  constructor({ session, move, say, own }) {
    this.session = session;
    this.move = move;
    this.say = say;
    this.own = own;
  }

  // Sends lines or End input; at an earlier step, where they replace the
  // later steps, the session before can be brought back.
  async send(change) {
    const { session } = this;
    const before = session.shown < session.entries.length ? { entries: [...session.entries], shown: session.shown } : null;
    await this.move(change);
    if (!before) return;
    let same = 0;
    while (same < before.entries.length && session.entries[same] === before.entries[same]) same++;
    if (same === before.entries.length) return;
    this.say(
      `Steps ${same + 1} to ${before.entries.length} were replaced by what was sent at step ${same}. ` +
        `The session of ${stepsof(before.entries.length)} before it can be brought back.`,
      false,
      this.undoto(before),
    );
  }

  // Drops the session for another, and offers it back; `what` says what
  // was done.
  replace(change, what) {
    const { session } = this;
    const before = { entries: [...session.entries], shown: session.shown };
    this.own();
    const done = this.move(change);
    if (before.entries.length > 0) {
      this.say(`${what} The session of ${stepsof(before.entries.length)} before it can be brought back.`, false, this.undoto(before));
    } else {
      this.say(what);
    }
    return done;
  }

  undoto(before) {
    return {
      name: 'Undo',
      run: () => {
        this.say('');
        this.own();
        this.move({ type: 'open', entries: before.entries, step: before.shown });
      },
    };
  }
}
