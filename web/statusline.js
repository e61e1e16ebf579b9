// The status line: one line of what the page has to say, with at most one
// thing to do about it (a button beside it), and the progress of long work
// said in it meanwhile, with Stop beside it.
import { sizetext } from './download.js';

export class StatusLine {
  // `line` is the line, `button` its action's, `stop` the Stop button shown
  // while long work is under way; `home()` puts the focus where typing goes
  // on, once a button is gone.
  constructor(line, button, home, stop = null) {
    this.line = line;
    this.button = button;
    this.home = home;
    this.stop = stop;
    this.action = null; // the action offered, while it is
    this.saidprogress = 0;
    this.saidbefore = null;
  }

  // `action` is { name, run } or null.
  say(text, problem = false, action = null) {
    const { line, button } = this;
    this.action = action;
    line.textContent = text;
    line.classList.toggle('problem', problem);
    button.hidden = !action;
    button.textContent = action?.name ?? '';
    button.onclick = action
      ? () => {
          button.hidden = true;
          this.action = null;
          this.home();
          action.run();
        }
      : null;
  }

  // `done` of `total` steps, and how far the next step's long line is read
  // ({ read, size } in bytes), if it is one, or how much output is written
  // again ({ written }); `done` null once the work is over.
  progress(done, total, detail = null) {
    const { line } = this;
    if (done === null) {
      // Put back what was said before, unless something was said since.
      if (this.saidbefore !== null && line.textContent === this.saidbefore.progress) {
        line.textContent = this.saidbefore.text;
        line.classList.toggle('problem', this.saidbefore.problem);
      }
      this.saidprogress = 0;
      this.saidbefore = null;
      if (this.stop && !this.stop.hidden) {
        const focused = document.activeElement === this.stop;
        this.stop.hidden = true;
        if (focused) this.home();
      }
      return;
    }
    // Often enough to see it move, seldom enough not to flood a screen reader.
    const now = performance.now();
    if (now - this.saidprogress < 400) return;
    this.saidprogress = now;
    this.saidbefore ??= { text: line.textContent, problem: line.classList.contains('problem') };
    // The status line's action, if any (Undo), stays.
    this.saidbefore.progress = `Working: ${done.toLocaleString('en')} of ${total.toLocaleString('en')} steps` + said(detail);
    line.textContent = this.saidbefore.progress;
    line.classList.remove('problem');
    if (this.stop) this.stop.hidden = false;
  }
}

function said(detail) {
  if (detail?.written !== undefined) return `, ${sizetext(detail.written)} of output written…`;
  if (detail) return `, the next one's line ${kilobytes(detail.read)} of ${kilobytes(detail.size)} read…`;
  return '…';
}

function kilobytes(bytes) {
  return `${Math.ceil(bytes / 1024).toLocaleString('en')} KB`;
}
