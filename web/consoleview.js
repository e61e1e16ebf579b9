// The console on the page: the end of a run's transcript, added to as it
// grows, and all of it while printing. "Save output" has every byte.
import { righttoleft, visibleparts } from './visible.js';

// The console shows the end of the transcript, this many characters at most.
const consolechars = 8000;

// The line before the console's text when it is not the whole of the
// output: how much the page has left out of the run's transcript, if any.
export function notetext(leftout) {
  return leftout > 0
    ? `[${leftout.toLocaleString('en')} characters of earlier output are left out here; Save output has all of it]\n`
    : '[earlier output is not shown here; Save output has all of it]\n';
}

function notenode(leftout) {
  const note = document.createElement('span');
  note.className = 'note';
  note.textContent = notetext(leftout);
  return note;
}

// Answers shown as what was sent: invisible and direction-changing
// characters by their code, right-to-left text left to right and isolated.
export function answernodes(text) {
  const nodes = visibleparts(text).map((part) => {
    if (part.code === undefined) return document.createTextNode(part.text);
    const span = document.createElement('span');
    span.className = 'code';
    span.textContent = part.text;
    return span;
  });
  if (!righttoleft(text)) return nodes;
  const span = document.createElement('span');
  span.className = 'ltr';
  span.dir = 'ltr';
  span.append(...nodes);
  return [span];
}

function segmentnode(segment, text) {
  if (segment.kind === 'out') return document.createTextNode(text);
  const span = document.createElement('span');
  span.className = segment.kind;
  if (segment.kind === 'echo') {
    const line = text.endsWith('\n') ? text.slice(0, -1) : text;
    span.append(...answernodes(line), line === text ? '' : '\n');
  } else {
    span.textContent = text;
  }
  return span;
}

export class ConsoleView {
  // `box` is the scrolling console, `transcript` the element written in.
  constructor(box, transcript) {
    this.box = box;
    this.transcript = transcript;
    this.shown = { run: null, segments: 0, length: 0, chars: 0, cuts: 0 };
    // A narrower console (a phone turned, a window resized) wraps more
    // lines: its last line, the prompt, stays in view unless the user
    // scrolled up.
    let pinned = true;
    box.addEventListener('scroll', () => {
      pinned = this.atend();
    });
    new ResizeObserver(() => {
      if (pinned) box.scrollTop = box.scrollHeight;
    }).observe(transcript);
  }

  atend() {
    return this.box.scrollTop + this.box.clientHeight >= this.box.scrollHeight - 4;
  }

  // Shows `run`, kept at its end when it was there or is another run.
  show(run) {
    const pinned = this.atend();
    const before = this.shown.run;
    this.update(run);
    if (pinned || before !== run) this.box.scrollTop = this.box.scrollHeight;
  }

  set busy(busy) {
    this.box.setAttribute('aria-busy', busy ? 'true' : 'false');
  }

  // Rebuilds the console from the transcript's last `consolechars`. The
  // walk back ends at the segment that fills them, and never goes into the
  // front the transcript has emptied: after a listing of 100,000 terms that
  // front is hundreds of thousands of segments.
  rebuild(run) {
    const transcript = run.transcript;
    const nodes = [];
    let chars = 0;
    let first = transcript.length;
    while (first > run.firstkept && chars < consolechars) {
      first--;
      const segment = transcript[first];
      let text = segment.text;
      if (chars + text.length > consolechars) {
        // From a line's start when one is near, else from the cut: a line
        // can be megabytes long.
        const cut = text.length - (consolechars - chars);
        const linestart = text.indexOf('\n', cut);
        text = linestart >= 0 && linestart < text.length - 1 && linestart - cut < 1000 ? text.slice(linestart + 1) : '…' + text.slice(cut);
        nodes.push(segmentnode(segment, text));
        chars += text.length;
        break;
      }
      nodes.push(segmentnode(segment, text));
      chars += text.length;
    }
    nodes.reverse();
    if (first > 0 || run.leftout > 0) nodes.unshift(notenode(run.leftout));
    this.transcript.replaceChildren(...nodes);
    const last = transcript[transcript.length - 1];
    Object.assign(this.shown, { run, segments: transcript.length, length: last ? last.text.length : 0, chars, cuts: run.cuts });
  }

  // Adds what the run wrote since it was last shown; rebuilds only for
  // another run, or when the console has grown well past its size.
  update(run) {
    const transcript = run.transcript;
    const shown = this.shown;
    if (shown.run !== run || shown.segments > transcript.length || shown.segments === 0 || shown.cuts !== run.cuts) {
      this.rebuild(run);
      return;
    }
    // Measured before any node is made: after a long paste, most of what was
    // written is past the console's size anyway.
    const lastshown = transcript[shown.segments - 1];
    let chars = shown.chars + lastshown.text.length - shown.length;
    for (let index = shown.segments; index < transcript.length && chars <= 2 * consolechars; index++) {
      chars += transcript[index].text.length;
    }
    if (chars > 2 * consolechars) {
      this.rebuild(run);
      return;
    }
    const added = [];
    if (lastshown.text.length > shown.length) {
      added.push(segmentnode(lastshown, lastshown.text.slice(shown.length)));
    }
    for (let index = shown.segments; index < transcript.length; index++) {
      added.push(segmentnode(transcript[index], transcript[index].text));
    }
    this.transcript.append(...added);
    Object.assign(shown, { segments: transcript.length, length: transcript[transcript.length - 1].text.length, chars });
  }

  // The whole transcript, for the printer; `rebuild` goes back to its end.
  showall(run) {
    // Segments left out of the transcript are kept in it, empty.
    const segments = run.leftout > 0 ? run.transcript.filter((segment) => segment.text !== '') : run.transcript;
    const nodes = segments.map((segment) => segmentnode(segment, segment.text));
    this.transcript.replaceChildren(...(run.leftout > 0 ? [notenode(run.leftout)] : []), ...nodes);
  }
}
