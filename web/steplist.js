// The step list: a row per step of the session, drawn only where in view (a
// teacher's session has 10,000), one tab stop whose arrows, Page Up and
// Down, Home and End move within it. What each row says of its step comes
// from the session (session.factsof); a click asks for a move or Show how.
import { endofinput, entrytext } from './session.js';
import { visible } from './visible.js';
import { answernodes } from './consoleview.js';

// Rows drawn beyond those in view, above and below.
const overscan = 12;

function copyattributes(to, from) {
  for (const name of to.getAttributeNames()) if (!from.hasAttribute(name)) to.removeAttribute(name);
  for (const name of from.getAttributeNames()) to.setAttribute(name, from.getAttribute(name));
}

// Makes the drawn row `item` say what `fresh` says while keeping its
// elements where they are alike, so that a click pressed on a row before a
// redraw and released after it still reaches that row; false when the
// row's answer differs and it must be drawn anew.
function update(item, fresh) {
  const [button, freshbutton] = [item.firstElementChild, fresh.firstElementChild];
  const content = [...button.childNodes];
  const freshcontent = [...freshbutton.childNodes];
  if (content.length !== freshcontent.length || !content.every((node, at) => node.isEqualNode(freshcontent[at]))) {
    return false;
  }
  copyattributes(item, fresh);
  copyattributes(button, freshbutton);
  // After the answer: its Show how and the answers its prompts took.
  const rest = [...item.children].slice(1);
  const freshrest = [...fresh.children].slice(1);
  if (rest.length !== freshrest.length || !rest.every((element, at) => element.isEqualNode(freshrest[at]))) {
    for (const element of rest) element.remove();
    item.append(...freshrest);
  }
  return true;
}

// An action by what it did, for the Show how of a line that answers several.
export const actionnames = { insert: 'the term entered', list: 'the listing', sum: 'the sum' };
export const shortnames = { insert: 'entry', list: 'listing', sum: 'sum' };

export class StepList {
  // `list` is the <ol>; `go(step)` and `showhow(step, action, part)` are what
  // a click on a row or on one of its Show how asks for (`part`: which of the
  // line's actions, 0 the first).
  constructor(list, session, { go, showhow }) {
    this.list = list;
    this.session = session;
    this.rowheight = 0;
    this.focusstep = 0; // the step that has the list's one tab stop
    this.printing = false; // every row, for the printer
    list.addEventListener('click', (event) => {
      const button = event.target.closest('button');
      if (!button) return;
      if (button.dataset.how) {
        showhow(Number(button.dataset.how), button.dataset.action, Number(button.dataset.part ?? 0));
        return;
      }
      this.focusstep = Number(button.dataset.step);
      go(this.focusstep);
    });
    list.addEventListener('focusin', (event) => {
      const step = event.target.dataset?.step;
      if (step !== undefined) this.focusstep = Number(step);
    });
    list.addEventListener('keydown', (event) => {
      const page = Math.max(1, Math.floor(list.clientHeight / (this.rowheight || 32)) - 1);
      const to = {
        ArrowUp: this.focusstep - 1,
        ArrowDown: this.focusstep + 1,
        PageUp: this.focusstep - page,
        PageDown: this.focusstep + page,
        Home: 0,
        End: session.entries.length,
      }[event.key];
      if (to === undefined || event.altKey || event.ctrlKey || event.metaKey) return;
      event.preventDefault();
      this.focusrow(to);
    });
    let scrolling = false;
    list.addEventListener('scroll', () => {
      if (scrolling) return;
      scrolling = true;
      requestAnimationFrame(() => {
        scrolling = false;
        this.render();
      });
    });
  }

  row(step, entry, shown, count) {
    const item = document.createElement('li');
    item.value = step;
    item.setAttribute('aria-setsize', count);
    item.setAttribute('aria-posinset', step + 1);
    if (step > shown) item.className = 'later';
    const button = document.createElement('button');
    button.type = 'button';
    button.tabIndex = step === this.focusstep ? 0 : -1;
    const text = step === 0 ? 'Start' : entrytext(entry);
    const typed = step > 0 && entry !== endofinput;
    if (typed) button.append(...answernodes(text));
    else button.textContent = text;
    button.dataset.step = step;
    const name = typed ? visible(text) : text;
    button.setAttribute('aria-label', `Step ${step}: ${name === '' ? '(empty line)' : name}`);
    if (step === shown) button.setAttribute('aria-current', 'step');
    item.append(button);
    const facts = this.session.factsof(step);
    // One Show how for each action the line answered, each of its own.
    const actions = facts?.actions ?? (facts?.action ? [facts.action] : []);
    actions.forEach((action, part) => {
      const how = document.createElement('button');
      how.type = 'button';
      how.className = 'showhow';
      // Short, so that both fit the row; the label says it in full.
      how.textContent = actions.length > 1 ? `How: ${shortnames[action]}` : 'Show how';
      // The list stays one tab stop: from the keyboard, the controls' Show how.
      how.tabIndex = -1;
      how.dataset.how = step;
      how.dataset.action = action;
      how.dataset.part = part;
      how.setAttribute('aria-label', actions.length > 1 ? `Show how step ${step} works: ${actionnames[action]}` : `Show how step ${step} works`);
      item.append(how);
    });
    if (facts?.prompts.length) {
      const answers = document.createElement('span');
      answers.className = 'prompts';
      answers.id = `step-prompts-${step}`;
      answers.textContent = `answers ${facts.prompts.join(', ')}`;
      answers.title = answers.textContent; // in full where the row cuts it short
      button.setAttribute('aria-describedby', answers.id);
      item.append(answers);
    }
    return item;
  }

  render() {
    const { entries, shown } = this.session;
    const list = this.list;
    const count = entries.length + 1;
    this.focusstep = Math.min(this.focusstep, count - 1);
    if (!this.rowheight) {
      list.replaceChildren(this.row(0, null, shown, count));
      this.rowheight = list.firstChild.getBoundingClientRect().height || 32;
    }
    const inview = Math.ceil(list.clientHeight / this.rowheight) + 1;
    const first = this.printing ? 0 : Math.max(0, Math.floor(list.scrollTop / this.rowheight) - overscan);
    const last = this.printing ? count : Math.min(count, first + inview + 2 * overscan);
    const rows = [];
    for (let step = first; step < last; step++) rows.push(this.row(step, entries[step - 1], shown, count));
    // With the tab stop out of the rows drawn, the first row drawn takes it.
    if (!rows.some((row) => row.firstElementChild.tabIndex === 0)) {
      rows[0]?.firstElementChild.setAttribute('tabindex', '0');
    }
    // The rows not drawn keep their room, so the scroll bar tells the truth.
    list.style.setProperty('--before', `${first * this.rowheight}px`);
    list.style.setProperty('--after', `${(count - last) * this.rowheight}px`);
    // Rows still in view are updated where they stand; the others go, and
    // the new ones are put in at either end.
    const focused = list.contains(document.activeElement) ? document.activeElement.dataset.step : null;
    const drawn = new Map();
    for (const item of [...list.children]) {
      if (item.value >= first && item.value < last && !drawn.has(item.value)) drawn.set(item.value, item);
      else item.remove();
    }
    let previous = null;
    rows.forEach((fresh, at) => {
      let item = drawn.get(first + at);
      if (item && !update(item, fresh)) {
        item.replaceWith(fresh);
        item = fresh;
      } else if (!item) {
        item = fresh;
        if (previous) previous.after(item);
        else list.prepend(item);
      }
      previous = item;
    });
    // A redrawn row is new: if it had the focus, it passes it on.
    if (focused !== null && !list.contains(document.activeElement)) {
      list.querySelector(`button[data-step="${focused}"]`)?.focus({ preventScroll: true });
    }
  }

  // Draws the rows around the step shown, which has the tab stop unless
  // the focus is in the list.
  showstep(active) {
    if (!this.list.contains(active)) this.focusstep = this.session.shown;
    this.render();
    this.reveal(this.session.shown);
    this.render();
  }

  // Moves the list's focus to `step`, drawing its row first.
  focusrow(step) {
    const target = Math.max(0, Math.min(step, this.session.entries.length));
    this.focusstep = target;
    this.reveal(target);
    this.render();
    this.focusstep = target;
    this.list.querySelector(`button[data-step="${target}"]`)?.focus();
  }

  // Scrolls `step` into view when it is out of it.
  reveal(step) {
    if (!this.rowheight) return;
    const top = step * this.rowheight;
    const list = this.list;
    if (top < list.scrollTop) list.scrollTop = top;
    else if (top + this.rowheight > list.scrollTop + list.clientHeight) {
      list.scrollTop = top + this.rowheight - list.clientHeight;
    }
  }

  // Every row while printing, the rows in view after.
  print(printing) {
    this.printing = printing;
    this.render();
  }
}
