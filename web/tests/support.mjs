// What the browser tests share: the built site served on 127.0.0.1 by a
// small static server, the system's browser (Chromium, or Firefox ESR when
// POLYADD_BROWSER=firefox), and the native program as the reference for every
// byte the page's program writes. Both browsers are driven through
// playwright-core: Chromium over its own protocol, Firefox over WebDriver
// BiDi, so each test file runs unchanged in either.
import { spawnSync } from 'node:child_process';
import {
  copyFileSync,
  createReadStream,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  renameSync,
  rmSync,
  statSync,
} from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { after, before } from 'node:test';
import { chromium, firefox } from 'playwright-core';

export const site = resolve(process.env.POLYADD_SITE ?? 'build-web/site');
export const native = process.env.POLYADD_NATIVE ?? 'build/polyadd';
export const chromiumpath = process.env.POLYADD_CHROMIUM ?? '/usr/lib/chromium/chromium';
export const firefoxpath = process.env.POLYADD_FIREFOX ?? '/usr/lib/firefox-esr/firefox-esr';
// 'chromium' or 'firefox': the browser every test of this run uses.
export const browsername = process.env.POLYADD_BROWSER ?? 'chromium';
if (!['chromium', 'firefox'].includes(browsername)) {
  throw new Error(`POLYADD_BROWSER is ${browsername}; it should be chromium or firefox`);
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// Serves `root` on 127.0.0.1 at a free port; resolves to { url, close }.
export function serve(root = site) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    let file = join(root, path);
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    try {
      if (statSync(file).isDirectory()) file = join(file, 'index.html');
      const body = readFileSync(file);
      response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done) => {
    server.listen(0, '127.0.0.1', () => {
      done({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((closed) => server.close(closed)),
      });
    });
  });
}

// How long any wait of a test allows, in ms: the page answering, an element
// showing, a download completing. Set for CI's loaded run (.ci/run), where
// these tests run beside a load of twice the machine's cores (sharing one
// core with such a load, the longest test, all its waits together, took
// 203 s); a deadline, not a pause: a wait ends as soon as what it waits for
// holds.
export const waitlimit = 300000;

// The system's browser, headless, with a profile of its own and nothing
// that would reach out to the network by itself.
export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), `polyadd-${browsername}-`));
  const context = await (browsername === 'firefox' ? launchfirefox : launchchromium)(profile);
  context.setDefaultTimeout(waitlimit);
  context.setDefaultNavigationTimeout(waitlimit);
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
      if (downloadfolders.has(context)) rmSync(downloadfolders.get(context), { recursive: true, force: true });
    },
  };
}

function launchchromium(profile) {
  return chromium.launchPersistentContext(profile, {
    executablePath: chromiumpath,
    headless: true,
    acceptDownloads: true,
    permissions: ['clipboard-read', 'clipboard-write'],
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// The folder of each Firefox context's downloads, removed with it.
const downloadfolders = new WeakMap();

// The 'moz-' channel is what makes playwright-core speak WebDriver BiDi to a
// stock Firefox rather than to a patched build of its own.
async function launchfirefox(profile) {
  const folder = mkdtempSync(join(tmpdir(), 'polyadd-firefox-downloads-'));
  const incoming = join(folder, 'incoming');
  mkdirSync(incoming);
  const context = await firefox.launchPersistentContext(profile, {
    channel: 'moz-firefox',
    executablePath: firefoxpath,
    headless: true,
    acceptDownloads: true,
    downloadsPath: incoming,
    firefoxUserPrefs: {
      // The tests write and read the clipboard from a script, without a
      // user's gesture (see paste and clipboardtext).
      'dom.events.testing.asyncClipboard': true,
      // The downloads panel would take the focus from the page on every
      // download, and keys then reach the page without activating buttons.
      'browser.download.alwaysOpenPanel': false,
      'app.update.enabled': false,
      'browser.safebrowsing.malware.enabled': false,
      'browser.safebrowsing.phishing.enabled': false,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
      'extensions.getAddons.cache.enabled': false,
      'datareporting.policy.dataSubmissionEnabled': false,
      'toolkit.telemetry.enabled': false,
    },
  });
  downloadfolders.set(context, folder);
  let taken = 0;
  const take = (name) => {
    const kept = join(folder, String(++taken));
    mkdirSync(kept);
    renameSync(join(incoming, name), join(kept, name));
    return join(kept, name);
  };
  for (const page of context.pages()) firefoxdownloads(page, incoming, take);
  context.on('page', (page) => firefoxdownloads(page, incoming, take));
  return context;
}

// Firefox reports a download that no navigation started (a blob: link the
// page clicks, as "Save output" does) without a navigation id, and
// playwright-core then drops it, with the event that says it is complete:
// page.waitForEvent('download') would wait forever. Firefox still saves the
// file, so in Firefox a page's waitForEvent('download') watches the download
// folder for the next complete file, moves it out of the way (so that the
// next one keeps its name too), and resolves to what the tests use of a
// download.
//
// Firefox first makes an empty file under the download's name, to hold the
// name, writes the data into a file of another, random name ending in .part,
// and once done renames that over the first. So a download is complete once
// its file holds data and no .part is left in the folder (a test takes one
// download at a time); its size holding still between two looks guards
// against a writer that would write in place. No download the tests take is
// empty: one that stays so is reported as such at the deadline.
function firefoxdownloads(page, incoming, take) {
  const waitforevent = page.waitForEvent.bind(page);
  page.waitForEvent = (event, options) => {
    if (event !== 'download') return waitforevent(event, options);
    const predicate = typeof options === 'function' ? options : options?.predicate;
    const timeout = options?.timeout ?? waitlimit;
    const start = Date.now();
    return new Promise((resolved, failed) => {
      const sizes = new Map();
      const look = () => {
        const names = readdirSync(incoming);
        const writing = (list) => list.some((name) => name.endsWith('.part'));
        for (const name of writing(names) ? [] : names) {
          // Gone meanwhile (renamed by Firefox), it is seen again at the next look.
          let size;
          try {
            size = statSync(join(incoming, name)).size;
          } catch (error) {
            if (error.code === 'ENOENT') continue;
            throw error;
          }
          if (size === 0 || sizes.get(name) !== size) {
            sizes.set(name, size);
            continue;
          }
          // A .part may have come since the folder was read.
          if (writing(readdirSync(incoming))) continue;
          const path = take(name);
          const download = {
            page: () => page,
            suggestedFilename: () => name,
            path: async () => path,
            saveAs: async (to) => copyFileSync(path, to),
            createReadStream: async () => createReadStream(path),
            failure: async () => null,
            delete: async () => rmSync(path, { force: true }),
          };
          if (!predicate || predicate(download)) {
            resolved(download);
            return;
          }
        }
        if (Date.now() - start > timeout) {
          const seen = [...sizes].map(([name, size]) => `${name} (${size} bytes)`).join(', ');
          failed(new Error(`no complete download within ${timeout} ms; seen: ${seen || 'no file'}`));
        } else setTimeout(look, 50);
      };
      look();
    });
  };
}

// Serves the site and starts the browser before a file's tests, and stops
// both after them; returns getters for the two.
export function usebrowser() {
  let server;
  let browser;
  before(async () => {
    server = await serve();
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });
  return { browser: () => browser, server: () => server };
}

// What the native program writes for `lines` typed and then the end of input.
export function nativeoutput(lines) {
  const input = lines.map((line) => line + '\n').join('');
  const result = spawnSync(native, [], { input, maxBuffer: 1 << 26 });
  if (result.status !== 0) throw new Error(`${native} ended with status ${result.status}`);
  return result.stdout;
}

// What the native program has written by the time it waits for more than
// `lines`: all it writes for them, less what the end of input makes it write.
export function nativebeforewait(lines) {
  const exit = '\n EXIT FROM PROGRAM \n';
  const all = nativeoutput(lines);
  if (all.subarray(-exit.length).toString() !== exit) throw new Error('the session did not end as expected');
  return all.subarray(0, -exit.length);
}

// The page, loaded and showing the menu; `fragment` is a link's part after #.
// The pages of a file share one origin, and so the session the page keeps in
// the browser: a new page starts from none unless `keep` says otherwise
// (a reload of the same tab keeps it either way).
export async function openpage(context, url, fragment = '', { keep = false } = {}) {
  const page = await context.newPage();
  if (!keep) {
    await page.addInitScript(() => {
      // Firefox runs this in the first about:blank too, which has no storage.
      if (location.protocol !== 'http:') return;
      if (sessionStorage.getItem('polyadd-test-fresh')) return;
      sessionStorage.setItem('polyadd-test-fresh', '1');
      localStorage.clear();
    });
  }
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(new Error(message.text()));
  });
  page.errors = errors;
  await page.goto(url + fragment);
  await settled(page);
  return page;
}

// Waits until the program has answered everything sent to it.
export async function settled(page) {
  await page.locator('#console[aria-busy="false"]').waitFor({ state: 'attached' });
}

// Types a line into the answer box and presses Enter, and waits for the
// program to answer it.
export async function typeline(page, line) {
  const box = page.getByRole('textbox', { name: 'Answer' });
  await box.fill(line);
  await box.press('Enter');
  await settled(page);
}

// Pastes `text` into the element that has the focus, as Ctrl+V would. A
// paste event made by a script carries no data in Firefox, so there the text
// goes through the clipboard and a real Ctrl+V.
export async function paste(page, text) {
  if (browsername === 'firefox') {
    await page.evaluate((data) => navigator.clipboard.writeText(data), text);
    await page.keyboard.press('Control+V');
  } else {
    await page.evaluate((data) => {
      const transfer = new DataTransfer();
      transfer.setData('text/plain', data);
      const event = new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true });
      document.activeElement.dispatchEvent(event);
    }, text);
  }
  await settled(page);
}

// What the clipboard holds (what "Copy link", say, put there).
export function clipboardtext(page) {
  return page.evaluate(() => navigator.clipboard.readText());
}

// What "Copy link" copies, once the field Link shows it too (a link too
// long to make leaves both as they were).
export async function copiedlink(page) {
  const field = page.getByRole('textbox', { name: 'Link' });
  if ((await field.getAttribute('readonly')) === null) throw new Error('the field Link is not read-only');
  await field.evaluate((input) => (input.value = ''));
  await page.getByRole('button', { name: 'Copy link' }).click();
  await page
    .waitForFunction((input) => input.value !== '', await field.elementHandle(), { timeout: waitlimit })
    .catch(() => {
      throw new Error(`Copy link showed no link in the field Link within ${waitlimit} ms`);
    });
  const link = await field.inputValue();
  const copied = await clipboardtext(page);
  if (copied !== link) throw new Error(`the clipboard holds ${copied.slice(0, 80)}, not the link shown`);
  return link;
}

export async function endinput(page) {
  await page.getByRole('button', { name: 'End input', exact: true }).click();
  await settled(page);
}

// The bytes "Save output" downloads.
export async function savedoutput(page) {
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', { name: 'Save output' }).click(),
  ]);
  return readFileSync(await download.path());
}

// The lists as drawn: per list, the terms in drawing order as
// { id, coeff, expo, placed }, read from the boxes' visible text; and which
// list the sum shares, if any.
export function drawnlists(page) {
  return page.evaluate(() => {
    const lanes = {};
    for (const lane of document.querySelectorAll('#lists g.lane')) {
      const boxes = [...lane.querySelectorAll('g.node')].map((box) => ({
        id: box.dataset.id,
        coeff: box.querySelector('text.coeff').textContent,
        expo: box.querySelector('text.expo').textContent,
        placed: box.classList.contains('placed'),
        x: Number(box.querySelector('rect').getAttribute('x')),
      }));
      const hidden = [...lane.querySelectorAll('g.hidden')].map((gap) => Number(gap.dataset.hidden));
      lanes[lane.dataset.list] = {
        boxes,
        hidden,
        shares: lane.dataset.shares ?? null,
        target: lane.dataset.target ?? null,
      };
    }
    return lanes;
  });
}

// The console as a reader sees it.
export function consoletext(page) {
  return page.getByRole('log').innerText();
}

export { chromium, firefox };
