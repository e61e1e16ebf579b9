// What the session shows, put on screen: the console, the drawing of the
// lists, the step list, the step's position and which controls can be used,
// with the focus kept on a control that can.
import { drawlists, drawnothing } from './drawing.js';
import { actionnames, shortnames } from './steplist.js';

export class SessionView {
  // `ui` has the page's elements by name; `consoleview` and `steplist` show
  // the console and the steps.
  constructor(ui, session, consoleview, steplist) {
    this.ui = ui;
    this.session = session;
    this.consoleview = consoleview;
    this.steplist = steplist;
  }

  show() {
    const { ui, session, consoleview, steplist } = this;
    const { run, shown, entries } = session;
    if (!run) return;
    const active = document.activeElement;
    consoleview.show(run);

    const label = `The lists after step ${shown}`;
    const view = run.view();
    if (view) drawlists(ui.lists, view, label);
    else drawnothing(ui.lists, label, 'The program has ended, and its lists were released with it.');
    ui.caption.textContent = ui.lists.querySelector('desc').textContent;

    steplist.showstep(active);
    ui.position.textContent = `Step ${shown} of ${entries.length}`;
    this.showhows(session.factsof(shown));
    ui.back.disabled = shown === 0;
    ui.forward.disabled = shown >= entries.length;

    const waiting = !run.finished;
    ui.answer.disabled = !waiting;
    ui.send.disabled = !waiting;
    ui.endinput.disabled = !waiting;
    for (const control of [ui.startagain, ui.save, ui.saveanswers, ui.openanswers, ui.copylink, ui.keptsessions]) {
      control.disabled = false;
    }
    ui.warning.textContent =
      waiting && shown < entries.length
        ? `You are at step ${shown} of ${entries.length}: an answer sent here replaces steps ${shown + 1} to ${entries.length}.`
        : '';
    consoleview.busy = session.busy;
    this.keepfocus(active);
  }

  // The controls' Show how: one for each action the step's line answered,
  // the first of them the button that is always there.
  showhows(facts) {
    const { ui } = this;
    const actions = facts?.actions ?? (facts?.action ? [facts.action] : []);
    const several = actions.length > 1;
    ui.showhow.hidden = actions.length === 0;
    ui.showhow.dataset.action = actions[0] ?? '';
    ui.showhow.textContent = several ? `How: ${shortnames[actions[0]]}` : 'Show how';
    ui.showhow.setAttribute('aria-label', several ? `Show how this step works: ${actionnames[actions[0]]}` : 'Show how this step works');
    const more = actions.slice(1);
    const shown = [...ui.showhowmore.children].map((button) => button.dataset.action);
    if (shown.join() === more.join()) return;
    const focused = ui.showhowmore.contains(document.activeElement);
    ui.showhowmore.replaceChildren(
      ...more.map((action, index) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.dataset.action = action;
        button.dataset.part = index + 1;
        button.textContent = `How: ${shortnames[action]}`;
        button.setAttribute('aria-label', `Show how this step works: ${actionnames[action]}`);
        return button;
      }),
    );
    if (focused) ui.showhow.focus();
  }

  // While long work is under way: what can be done meanwhile. Each of
  // these stops the work for its own (Start again, Open answers, a kept
  // session), or reads only the answers (Save answers).
  working() {
    const { ui } = this;
    for (const control of [ui.startagain, ui.saveanswers, ui.openanswers, ui.keptsessions]) control.disabled = false;
  }

  // The focus never falls to the page: a control that has just been disabled
  // hands it to the nearest one that does the same kind of thing.
  keepfocus(active) {
    const { ui, session, steplist } = this;
    if (!active || active === document.body || ui.ask.open) return;
    const lost = active.disabled || !active.isConnected || document.activeElement === document.body;
    if (!lost) return;
    if (ui.steps.contains(active) || !active.isConnected) {
      steplist.focusrow(session.shown);
      return;
    }
    const next = {
      back: [ui.forward],
      forward: [ui.back],
    }[active.id] ?? [ui.answer];
    const target = [...next, ui.startagain].find((control) => !control.disabled);
    if (target === ui.startagain && (active === ui.back || active === ui.forward)) steplist.focusrow(session.shown);
    else target.focus();
  }
}
