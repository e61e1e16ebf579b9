// Links that carry a session: the answers, whether input was ended, and the
// step shown. No DOM here, so node's test runner can run it as it is.
//
// A link made here reads #v=1&at=STEP&end&z=ANSWERS, where ANSWERS is the
// lines joined by \n, compressed (deflate-raw) and written in base64url; `end`
// only when input was ended, `z` only when there are answers. An optional
// `how=STATEMENT` after `at` opens the panel "How it works" on that step at
// that statement, and `action=N` beside it on the line's Nth action (1 the
// first, and left out then) when the line answers several; links without
// them read as they always did. Links made
// before it, #in=LINES&end with the lines percent-encoded, still open, at
// their last step. Whatever a link holds comes back as data or as a reason in
// one line, never as an exception.

// The most characters after the # that the page makes or opens: room for a
// 10,000-answer session (5,000 to 23,000 characters), well within what
// browsers and servers take in a URL.
export const longestlink = 32768;
// The most bytes the answers may take once decompressed: twenty times a
// 10,000-answer session or more, and a bound on what a crafted link can make
// us allocate (deflate inflates up to about 1000 to 1).
export const longestanswers = 1 << 20;

const version = '1';
// Fed to the inflater this many bytes at a time, so that it stops within one
// slice's output (at most about 1 MiB) of the bound.
const slice = 1024;

const toolong = (length) =>
  `This link is too long to open (${length} characters, at most ${longestlink}).`;
const malformed = (why) => `This link is malformed (${why}).`;
const bigger = `This link's answers are too long to open (over ${longestanswers} bytes).`;

function checked({ lines, ended = false, step, how = null, action = 1 }) {
  if (!Array.isArray(lines) || lines.some((line) => typeof line !== 'string' || line.includes('\n'))) {
    throw new TypeError('a session is lines of text without line ends');
  }
  const entries = lines.length + (ended ? 1 : 0);
  step ??= entries;
  if (!Number.isInteger(step) || step < 0 || step > entries) {
    throw new RangeError(`step ${step} is not one of the session's 0 to ${entries}`);
  }
  if (how !== null && (!Number.isInteger(how) || how < 0 || step === 0)) {
    throw new RangeError(`statement ${how} of step ${step} is no statement of an action`);
  }
  if (!Number.isInteger(action) || action < 1 || (action > 1 && how === null)) {
    throw new RangeError(`action ${action} of step ${step} is no action of a statement shown`);
  }
  return { lines, ended: Boolean(ended), step, how, action };
}

async function through(stream, bytes) {
  const output = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(output).arrayBuffer());
}

function tobase64url(bytes) {
  let binary = '';
  for (let at = 0; at < bytes.length; at += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The bytes, or null when `text` is not base64url without padding.
function frombase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = new Uint8Array(binary.length);
  for (let at = 0; at < binary.length; at++) bytes[at] = binary.charCodeAt(at);
  return bytes;
}

// Inflates `bytes`, giving up past `longestanswers`; resolves to the bytes,
// or to a reason.
async function inflate(bytes) {
  let fed = 0;
  const input = new ReadableStream({
    pull(controller) {
      if (fed >= bytes.length) {
        controller.close();
      } else {
        controller.enqueue(bytes.slice(fed, fed + slice));
        fed += slice;
      }
    },
  }, { highWaterMark: 0 });
  const reader = input.pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const chunks = [];
  let total = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.length;
      if (total > longestanswers) {
        reader.cancel().catch(() => {});
        return { problem: bigger };
      }
      chunks.push(value);
    }
  } catch {
    return { problem: malformed('its answers are not compressed data') };
  }
  const out = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return { bytes: out };
}

// The fragment, # included, that reopens `session` ({ lines, ended, step };
// the step defaults to the last). It may be longer than the page opens: ask
// `fits` first.
export async function encodelink(session) {
  const { lines, ended, step, how, action } = checked(session);
  const parts = [`v=${version}`, `at=${step}`];
  if (how !== null) parts.push(`how=${how}`);
  if (action > 1) parts.push(`action=${action}`);
  if (ended) parts.push('end');
  if (lines.length > 0) {
    const text = new TextEncoder().encode(lines.join('\n'));
    parts.push('z=' + tobase64url(await through(new CompressionStream('deflate-raw'), text)));
  }
  return '#' + parts.join('&');
}

// Whether the page can make a link for `session` that it will open again.
export async function fits(session) {
  const { lines } = checked(session);
  const bytes = new TextEncoder().encode(lines.join('\n')).length;
  if (bytes > longestanswers) return false;
  return (await encodelink(session)).length - 1 <= longestlink;
}

// Today's format: #in=LINES (percent-encoded, joined by \n) and &end.
function decodeplain(parts) {
  let lines = null;
  let ended = false;
  for (const part of parts) {
    if (part === 'end' && !ended) {
      ended = true;
    } else if (part.startsWith('in=') && lines === null) {
      try {
        lines = decodeURIComponent(part.slice(3)).split('\n');
      } catch {
        return { problem: malformed('its answers are not percent-encoded text') };
      }
    } else {
      return { problem: malformed(`"${shorten(part)}" is not a part of a link`) };
    }
  }
  lines ??= [];
  return { lines, ended, step: lines.length + (ended ? 1 : 0) };
}

// A part of a hostile link, short and printable enough to quote in one line.
function shorten(part) {
  const printable = part.replace(/[^\x20-\x7e]/g, '?');
  return printable.length > 20 ? printable.slice(0, 20) + '…' : printable;
}

// The session a link's fragment carries, as { lines, ended, step }, or
// { problem } with a reason in one line. `hash` may start with #.
export async function decodelink(hash) {
  const fragment = String(hash).replace(/^#/, '');
  if (fragment === '') return { lines: [], ended: false, step: 0 };
  if (fragment.length > longestlink) return { problem: toolong(fragment.length) };
  const parts = fragment.split('&');
  const given = parts.find((part) => part.startsWith('v='));
  if (given === undefined) return decodeplain(parts);
  if (given !== `v=${version}`) {
    return { problem: `This link was made by another version of the page (${shorten(given)}) and cannot be opened here.` };
  }

  const seen = new Map();
  for (const part of parts) {
    const equals = part === 'end' ? part.length : part.indexOf('=');
    const [key, value] = [part.slice(0, equals), part.slice(equals + 1)];
    if (!(part === 'end' || (equals > 0 && ['v', 'at', 'how', 'action', 'z'].includes(key)))) {
      return { problem: malformed(`"${shorten(part)}" is not a part of a link`) };
    }
    if (seen.has(key)) return { problem: malformed(`"${key}" is given twice`) };
    seen.set(key, value);
  }
  const ended = seen.has('end');
  let lines = [];
  if (seen.has('z')) {
    const bytes = frombase64url(seen.get('z'));
    if (bytes === null) return { problem: malformed('its answers are not base64url') };
    const inflated = await inflate(bytes);
    if (inflated.problem) return inflated;
    try {
      lines = new TextDecoder('utf-8', { fatal: true }).decode(inflated.bytes).split('\n');
    } catch {
      return { problem: malformed('its answers are not UTF-8 text') };
    }
  }
  const entries = lines.length + (ended ? 1 : 0);
  let step = entries;
  if (seen.has('at')) {
    const at = seen.get('at');
    if (!/^\d{1,9}$/.test(at) || Number(at) > entries) {
      return { problem: malformed(`step "${shorten(at)}" is not one of its 0 to ${entries}`) };
    }
    step = Number(at);
  }
  let how = null;
  if (seen.has('how')) {
    const statement = seen.get('how');
    if (!/^\d{1,9}$/.test(statement) || step === 0) {
      return { problem: malformed(`statement "${shorten(statement)}" is not one of step ${step}'s`) };
    }
    how = Number(statement);
  }
  let action = 1;
  if (seen.has('action')) {
    const number = seen.get('action');
    if (!/^\d{1,9}$/.test(number) || Number(number) < 1 || how === null) {
      return { problem: malformed(`action "${shorten(number)}" is not one of a statement's`) };
    }
    action = Number(number);
  }
  if (how === null) return { lines, ended, step };
  return action === 1 ? { lines, ended, step, how } : { lines, ended, step, how, action };
}
