// Questions asked in the page (not window.confirm, which a page can be
// barred from), in one dialog with a button per choice.
export class Question {
  // `dialog` holds `text` and `choices`; `home()` puts the focus where
  // typing goes on, when where it was before is gone.
  constructor(dialog, text, choices, home) {
    this.dialog = dialog;
    this.text = text;
    this.choices = choices;
    this.home = home;
  }

  get open() {
    return this.dialog.open;
  }

  // Resolves to the name of the button chosen, or null on Escape. The focus
  // starts on `harmless` (the choice that loses nothing), so that keys typed
  // on regardless never drop anything; it goes back where it was.
  ask(text, choices, harmless) {
    const { dialog } = this;
    const before = document.activeElement;
    this.text.textContent = text;
    return new Promise((resolve) => {
      // A choice is acted on at its click: a dialog's close event comes a
      // task later, when a click after it may already have come in.
      let done = false;
      const finish = (choice) => {
        if (done) return;
        done = true;
        dialog.removeEventListener('close', closed);
        if (before && before !== document.body && before.isConnected && !before.disabled) before.focus();
        else this.home();
        resolve(choice);
      };
      // Escape, or the dialog closed otherwise.
      const closed = () => finish(dialog.returnValue || null);
      const buttons = choices.map((name) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = name;
        button.addEventListener('click', () => {
          dialog.close(name);
          finish(name);
        });
        return button;
      });
      this.choices.replaceChildren(...buttons);
      dialog.returnValue = '';
      dialog.addEventListener('close', closed);
      dialog.showModal();
      (buttons[choices.indexOf(harmless)] ?? buttons.at(-1)).focus();
    });
  }
}
