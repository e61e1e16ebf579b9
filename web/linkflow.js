// What the page does with links: opens the one in the address (asking
// before it replaces a session of the page's own, and into the panel when it
// names a statement), and makes one to the step shown for "Copy link". The
// link's format is link.js's.
import { endofinput } from './session.js';
import { decodelink, encodelink, fits } from './link.js';

export const stepsof = (count) => `${count.toLocaleString('en')} ${count === 1 ? 'step' : 'steps'}`;

export const dropfragment = () => history.replaceState(null, '', location.pathname + location.search);

// A link's session large enough to ask before running it: more answers, or
// more characters of them, than a session typed or prepared by hand (a
// teacher's of 10,000 steps is 30 KB). Past these, one line can hold tens
// of thousands of terms and each listing of them writes megabytes: opening
// may keep the page busy for minutes. Returns how large, in words, or null.
export const largesteps = 20_000;
export const largebytes = 64 * 1024;
const encoder = new TextEncoder();
export function largesession(entries) {
  let bytes = 0;
  for (const entry of entries) bytes += entry === endofinput ? 0 : encoder.encode(entry).length + 1;
  if (entries.length <= largesteps && bytes <= largebytes) return null;
  const size = bytes >= 1 << 20 ? `${(bytes / (1 << 20)).toFixed(1)} MB` : `${Math.ceil(bytes / 1024).toLocaleString('en')} KB`;
  return `${stepsof(entries.length)}, ${size} of answers`;
}

// `page` gives what the flow needs of the page: session, panel, say, ask,
// move, replace, showhow, busy(), idle() (busy no longer, unless a move
// is under way), own() (the session
// shown is this tab's from now on), and the fields linkfield, saveanswers,
// showhowbutton.
export class LinkFlow {
  constructor(page) {
    this.page = page;
  }

  // A link with a statement opens the panel on its step, once it is shown.
  async intopanel(moved, opened) {
    const { session, panel, say, showhow } = this.page;
    await moved;
    if (opened.how === undefined) return;
    await session.work;
    const facts = session.shown === opened.step ? session.factsof(opened.step) : null;
    const actions = facts?.actions ?? (facts?.action ? [facts.action] : []);
    if (actions.length === 0) {
      say(`The link names a statement of step ${opened.step}, which entered no term, listed nothing and added nothing.`, true);
      return;
    }
    const part = (opened.action ?? 1) - 1;
    if (part >= actions.length) {
      say(
        `The link names action ${opened.action} of step ${opened.step}, whose line answers ${actions.length === 1 ? 'one action' : `${actions.length} actions`}.`,
        true,
      );
      return;
    }
    await showhow(opened.step, actions[part], () => this.page.showhowbutton, part);
    await panel.go(opened.how);
    if (panel.at !== opened.how) say(`Step ${opened.step} has ${panel.at} statements; the panel shows the last.`, true);
  }

  // Opens the link in the address, if any, else `kept` (a session kept
  // here) or an empty one; a session of the page's own is only replaced when
  // the user says so.
  async open(kept = null) {
    const { session, say, ask, move, replace, busy } = this.page;
    const hash = location.hash;
    if (hash === '' || hash === '#') {
      if (kept) return move({ type: 'open', entries: kept.entries, step: kept.shown });
      return move({ type: 'restart' });
    }
    busy();
    const opened = await decodelink(hash);
    // A reload opens what is kept, not the link again.
    dropfragment();
    const current = kept ?? (session.entries.length ? { entries: session.entries, shown: session.shown } : null);
    if (opened.problem) {
      say(
        current ? `${opened.problem} The session kept here is open instead.` : `${opened.problem} An empty session is open instead.`,
        true,
      );
      return current ? move({ type: 'open', entries: current.entries, step: current.shown }) : move({ type: 'restart' });
    }
    const change = { type: 'open', entries: [...opened.lines, ...(opened.ended ? [endofinput] : [])], step: opened.step };
    const large = largesession(change.entries);
    if (large) {
      // What is kept is open meanwhile.
      if (kept) await move({ type: 'open', entries: kept.entries, step: kept.shown });
      const choice = await ask(
        `This link opens a large session (${large}): running the program through it may keep the page busy for minutes, ` +
          'with Stop to end it. Open it?',
        ['Open the link', 'Do not open it'],
        'Do not open it',
      );
      if (choice !== 'Open the link') {
        say('The link was not opened.');
        if (!session.run && !kept) return move({ type: 'restart' });
        this.page.idle();
        return session.work;
      }
      kept = null;
    }
    const same =
      current && current.entries.length === change.entries.length && current.entries.every((entry, index) => entry === change.entries[index]);
    if (!current || current.entries.length === 0 || same) {
      say('');
      this.page.own();
      return this.intopanel(move(change), opened);
    }
    if (kept) await move({ type: 'open', entries: kept.entries, step: kept.shown });
    const choice = await ask(
      `This link opens a session of ${stepsof(change.entries.length)}, at step ${change.step}. ` +
        `The page has a session of ${stepsof(current.entries.length)} of its own. Open the link in its place?`,
      ['Open the link', 'Keep this session'],
      'Keep this session',
    );
    if (choice === 'Open the link') return this.intopanel(replace(change, 'Opened the link.'), opened);
    say('Kept this session; the link was not opened.');
    // Nothing was moved: the console is not busy any more.
    this.page.idle();
    return session.work;
  }

  // The link to the step shown, in the field and on the clipboard; or, in
  // the status line, why there is none.
  async copy() {
    const { say } = this.page;
    try {
      await this.copyraw();
    } catch (error) {
      this.page.linkfield.value = '';
      say(`This session has no link (${error.message ?? error}): use Save answers to share it.`, true);
    }
  }

  async copyraw() {
    const { session, panel, say } = this.page;
    const field = this.page.linkfield;
    const { entries, shown } = session;
    const ended = entries.at(-1) === endofinput;
    const lines = ended ? entries.slice(0, -1) : [...entries];
    // Only altered storage gives an answer that holds a line end.
    const broken = lines.findIndex((line) => /[\r\n]/.test(line));
    if (broken >= 0) {
      field.value = '';
      say(`This session has no link: the answer of step ${broken + 1} holds a line end, which a link cannot carry. Use Save answers to share it.`, true);
      return;
    }
    // From the panel, the link opens it again at the statement shown.
    const wanted = {
      lines,
      ended,
      step: panel.isopen ? panel.step : shown,
      ...(panel.isopen ? { how: panel.at, action: (panel.part ?? 0) + 1 } : {}),
    };
    if (!(await fits(wanted))) {
      field.value = '';
      say(`This session (${stepsof(entries.length)}) is too long for a link that opens again: use Save answers to share it.`, true);
      this.page.saveanswers.focus();
      return;
    }
    const link = location.origin + location.pathname + location.search + (await encodelink(wanted));
    field.value = link;
    try {
      await navigator.clipboard.writeText(link);
      const where =
        wanted.how === undefined
          ? ''
          : ` at statement ${wanted.how}${wanted.action > 1 ? ` of action ${wanted.action}` : ''} in How it works`;
      say(`Copied the link to step ${wanted.step} of ${entries.length}${where} (${link.length.toLocaleString('en')} characters).`);
    } catch {
      field.focus();
      field.select();
      say('The browser did not let the page copy the link: it is selected in the field Link, to copy from there.');
    }
  }
}
