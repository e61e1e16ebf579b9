// The dialog Kept sessions: each session kept in this browser, to open in
// this tab or to forget (a classroom's computer is shared).
import { stepsof } from './linkflow.js';

export class KeptDialog {
  // `ui` has the dialog (kept), its list (keptlist), the line shown when it
  // is empty (keptnone), its Close (keptclose) and the button that opens it
  // (keptsessions); `open(one)` opens a kept session in this tab.
  constructor(ui, kept, keeping, open) {
    this.ui = ui;
    this.kept = kept;
    this.keeping = keeping;
    this.open = open;
    ui.keptsessions.addEventListener('click', () => {
      this.list();
      ui.kept.showModal();
      ui.keptclose.focus();
    });
    ui.keptclose.addEventListener('click', () => ui.kept.close());
    ui.kept.addEventListener('close', () => ui.keptsessions.focus());
  }

  list() {
    const { ui } = this;
    const when = new Intl.DateTimeFormat('en', { dateStyle: 'medium', timeStyle: 'short' });
    const rows = this.kept.list().map((one) => {
      const item = document.createElement('li');
      const what =
        `${stepsof(one.entries.length)}, at step ${one.shown}${one.unfinished ? ', not all run yet' : ''}` +
        `${one.saved ? `, kept ${when.format(one.saved)}` : ''}`;
      const text = document.createElement('span');
      text.textContent = one.mine ? `${what} (this tab's)` : what;
      const open = document.createElement('button');
      open.type = 'button';
      open.textContent = 'Open';
      open.setAttribute('aria-label', `Open the session of ${what}`);
      open.disabled = one.mine;
      open.addEventListener('click', () => {
        ui.kept.close();
        this.open(one);
      });
      const forget = document.createElement('button');
      forget.type = 'button';
      forget.textContent = 'Forget';
      forget.setAttribute('aria-label', `Forget the session of ${what}`);
      forget.addEventListener('click', () => {
        this.keeping.forget(one);
        this.list();
        ui.keptclose.focus();
      });
      item.append(text, ' ', open, ' ', forget);
      return item;
    });
    ui.keptlist.replaceChildren(...rows);
    ui.keptnone.hidden = rows.length > 0;
  }
}
