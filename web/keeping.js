// This tab's session kept for a reload (in KeptSessions, keptsessions.js):
// stored after every change, unless the session shown is not yet this
// tab's (another tab's, opened as this tab began, or this tab's own just
// forgotten), and a stored session the page cannot read told of. No DOM
// here: `say(text, problem, action)` is the status line's, `download(blob,
// name)` gives a file.
import { salvage } from './keptsessions.js';

export class Keeping {
  // `open(one)` opens a kept session (as KeptSessions.list gives it).
  constructor(kept, session, { say, download, open = () => {} }) {
    this.kept = kept;
    this.session = session;
    this.say = say;
    this.download = download;
    this.open = open;
    // Set while the session shown is kept only once this tab changes it.
    this.notmine = false;
    this.failed = false;
  }

  // The session shown is this tab's from now on.
  own() {
    this.notmine = false;
  }

  store() {
    if (this.notmine) return;
    try {
      this.kept.save(this.session);
      this.failed = false;
    } catch (error) {
      // Full, barred, or too many kept: the page goes on, and says so once.
      if (!this.failed) {
        if (error instanceof RangeError) {
          this.say(`This session is not kept for a reload: ${error.message} in this browser. Forget one under Kept sessions, or use Save answers.`, true);
        } else {
          this.say(`This session could not be kept for a reload (${error.name}); Save answers keeps it.`, true);
        }
      }
      this.failed = true;
    }
  }

  // Forgets a kept session, `one` as KeptSessions.list gives it.
  forget(one) {
    this.kept.forget(one.key);
    // This tab's own is kept again only once it changes.
    if (one.mine) this.notmine = true;
  }

  // The session to open as the tab begins (KeptSessions.load), or null;
  // one kept by another tab is this tab's only once it changes it. One
  // that was not finished (its opening stopped, or left, or the page
  // failed in it) is not opened without the user's word: it is offered,
  // and kept as it is meanwhile, this tab's own as another's.
  load() {
    const kept = this.kept.load();
    if (this.kept.unread) this.tellunread(this.kept.unread);
    if (kept?.unfinished) {
      if (kept.key === this.kept.key) this.kept.renew();
      this.notmine = true;
      this.say(
        `A session of ${kept.entries.length.toLocaleString('en')} answers, not all run yet (it was left at step ${kept.shown.toLocaleString('en')}), ` +
          'is kept and was not opened again: opening it runs them.',
        false,
        { name: 'Open it', run: () => this.open(kept) },
      );
      return null;
    }
    this.notmine = kept !== null && kept.key !== this.kept.key;
    return kept;
  }

  // This tab's kept session could not be read: it is kept aside, and can be
  // downloaded, as an answers file where its answers can be found.
  tellunread({ text, problem }) {
    const { answers, text: contents } = salvage(text);
    this.say(`The session kept in this tab could not be opened (${problem}); it is kept aside, untouched.`, true, {
      name: answers ? 'Download its answers' : 'Download it',
      run: () =>
        this.download(new Blob([contents], { type: 'text/plain' }), answers ? 'polyadd-unread-answers.txt' : 'polyadd-unread-session.txt'),
    });
  }
}
