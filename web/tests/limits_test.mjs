// Links that would overwhelm the page: one whose step writes gigabytes
// keeps every answer (and so does its session kept over a reload), and one
// of 400,001 steps is asked about, stopped, and not reopened unasked. The
// links are made here, from their answers.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, readFileSync, readSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { browsername, native, settled, usebrowser, waitlimit } from './support.mjs';

const { browser, server } = usebrowser();
const position = (page) => page.locator('#step-position').textContent();
// The status line's text, empty when it is hidden.
const status = (page) => page.locator('#status').textContent();

// The page at a link, on a fresh origin's storage, not waiting for it to
// settle: it asks first.
async function openlink(fragment) {
  const page = await browser().context.newPage();
  await page.addInitScript(() => {
    if (location.protocol !== 'http:') return;
    if (sessionStorage.getItem('polyadd-test-fresh')) return;
    sessionStorage.setItem('polyadd-test-fresh', '1');
    localStorage.clear();
  });
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error));
  await page.goto(server().url + fragment);
  return page;
}

// Answers the page's question with `choice`, once it asks one matching `text`.
async function answer(page, text, choice) {
  const dialog = page.getByRole('dialog');
  await dialog.filter({ hasText: text }).waitFor();
  await dialog.getByRole('button', { name: choice }).click();
}

async function savedanswers(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Save answers' }).click()]);
  return readFileSync(await download.path(), 'utf8');
}

// The size and the last `count` bytes of what the native program writes for
// `lines`, less what the end of input makes it write (as the page has it,
// waiting for more): counted by the shell, not held here.
function nativeend(lines, count) {
  const input = lines.map((line) => line + '\n').join('');
  const exit = Buffer.from('\n EXIT FROM PROGRAM \n');
  const run = (command) => spawnSync('sh', ['-c', command, native], { input, maxBuffer: 1 << 26 }).stdout;
  const size = Number(run('"$0" | wc -c')) - exit.length;
  const end = run(`"$0" | tail -c ${count + exit.length}`);
  assert.ok(end.subarray(-exit.length).equals(exit), 'the native program ended at the end of input');
  return { size, end: end.subarray(0, -exit.length) };
}

// The size and the last `count` bytes of a file.
function fileend(path, count) {
  const size = statSync(path).size;
  const end = Buffer.alloc(Math.min(count, size));
  const file = openSync(path, 'r');
  readSync(file, end, 0, end.length, size - end.length);
  closeSync(file);
  return { size, end };
}

// Chromium writes output too large for a run to keep into a file the user
// picks, as it comes: here the picker answers with a file of the origin's own
// file system, and the size of each piece written to it is recorded. Firefox
// downloads it. Returns how to read back what was saved: its size and last
// `count` bytes, the pieces' sizes and how many times a file was asked for
// (Chromium only).
async function answerpicker(page) {
  if (browsername !== 'chromium') return null;
  await page.evaluate(() => {
    window.pieces = [];
    window.picks = 0;
    window.showSaveFilePicker = async () => {
      window.picks++;
      const directory = await navigator.storage.getDirectory();
      const handle = await directory.getFileHandle('saved.txt', { create: true });
      const createWritable = handle.createWritable.bind(handle);
      handle.createWritable = async () => {
        const file = await createWritable();
        const write = file.write.bind(file);
        file.write = async (piece) => {
          // A disk that fills up at piece `window.fullat`, if set.
          if (window.pieces.length + 1 === window.fullat) throw new DOMException('no room left', 'QuotaExceededError');
          window.pieces.push(piece.size);
          return write(piece);
        };
        return file;
      };
      return handle;
    };
  });
  return async (count) => {
    const { size, end, pieces, picks } = await page.evaluate(async (count) => {
      const directory = await navigator.storage.getDirectory();
      const file = await (await directory.getFileHandle('saved.txt')).getFile();
      const end = new Uint8Array(await file.slice(Math.max(0, file.size - count)).arrayBuffer());
      await directory.removeEntry('saved.txt');
      return { size: file.size, end: [...end], pieces: window.pieces, picks: window.picks };
    }, count);
    return { size, end: Buffer.from(end), pieces, picks };
  };
}

// Waits until the step list's position reads `text`: after the program has
// written 1.8 GB, which takes minutes on a loaded machine.
const reached = (page, text) =>
  page.locator('#step-position', { hasText: new RegExp(`^${text}$`) }).waitFor({ timeout: 3 * waitlimit });

describe('a link that would overwhelm the page', () => {
  test('80,000 terms, then 2,000 listings on one line: every answer is kept, and kept again over a reload', async () => {
    const { encodelink } = await import('../link.js');
    const lines = [Array(80000).fill('1 1 1').join(' '), Array(2000).fill('2').join(' '), '3 1 1', '4', '3 2 2'];
    const fragment = await encodelink({ lines, step: lines.length });
    assert.ok(fragment.length < 1000, `a short link (${fragment.length} characters)`);
    const page = await openlink(fragment);
    await answer(page, /large session \(5 steps, 473 KB of answers\)/, 'Open the link');
    for (const load of ['the link', 'a reload']) {
      await reached(page, 'Step 5 of 5');
      await settled(page);
      assert.doesNotMatch(await status(page), /ended|failed/, `after ${load}`);
      assert.equal(await savedanswers(page), lines.map((line) => line + '\n').join(''), `every answer, after ${load}`);
      // The console keeps the end, and says how much the page left out.
      const console = await page.getByRole('log').innerText();
      assert.match(console, /^\[[\d,]+ characters of earlier output are left out here; Save output has all of it\]/);
      assert.match(console, /Enter Your Choice :\s*$/);
      if (load === 'the link') await page.reload();
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('output too large for a run to keep is written again for Save output, every byte, or said to fail where the file is full', async () => {
    const { encodelink } = await import('../link.js');
    // 270 MB of output.
    const lines = [Array(12000).fill('1 1 1').join(' '), Array(2000).fill('2').join(' ')];
    const page = await openlink(await encodelink({ lines, step: lines.length }));
    await answer(page, /large session/, 'Open the link');
    await reached(page, 'Step 2 of 2');
    await settled(page);
    const picked = await answerpicker(page);
    if (picked) {
      // Pressed twice, as an impatient user would: one file is asked for.
      await page.getByRole('button', { name: 'Save output' }).click();
      await page.getByRole('button', { name: 'Save output' }).click();
      await page.locator('#status', { hasText: /^Saved the output, [\d.]+ MB, as saved\.txt\.$/ }).waitFor({ timeout: 3 * waitlimit });
      const { size, end, pieces, picks } = await picked(100000);
      assert.equal(picks, 1, 'one file asked for');
      assert.deepEqual({ size, end }, nativeend(lines, 100000));
      // Written as it came, never held whole.
      assert.ok(pieces.length > 1 && pieces.every((piece) => piece <= 8.5 * 2 ** 20), `pieces of ${pieces.join(', ')} bytes`);
      assert.equal(pieces.reduce((sum, piece) => sum + piece, 0), size);

      // A disk that fills up in the middle of the step: Save output says so
      // and ends, leaving the file as it was.
      await page.evaluate(() => {
        window.pieces = [];
        window.fullat = 2;
      });
      await page.getByRole('button', { name: 'Save output' }).click();
      await page.locator('#status', { hasText: 'Save output did not work: the file could not be written: no room left.' }).waitFor({ timeout: waitlimit });
      assert.equal((await picked(1)).size, 0);
    } else {
      const [download] = await Promise.all([
        page.waitForEvent('download', { timeout: 3 * waitlimit }),
        page.getByRole('button', { name: 'Save output' }).click(),
      ]);
      assert.deepEqual(fileend(await download.path(), 100000), nativeend(lines, 100000));
      await download.delete();
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('Save output written again shows how far it is, and Stop ends it with nothing saved', async () => {
    const { encodelink } = await import('../link.js');
    // 1,000 terms, then 6,000 listings of them, a step each: 72 MB of output,
    // more than a run keeps.
    const lines = [Array.from({ length: 1000 }, (_, i) => `1 1 ${i}`).join(' '), ...Array(6000).fill('2')];
    const page = await openlink(await encodelink({ lines, step: lines.length }));
    await reached(page, 'Step 6001 of 6001');
    await settled(page);
    page.on('download', () => page.errors.push(new Error('a download began')));
    const picked = await answerpicker(page);
    // Stop is pressed as soon as it is offered, at the first word of
    // progress: the run writing the output again takes a turn before it goes
    // on, so the press comes before it could end, however busy the machine.
    await page.evaluate(() => {
      const stop = [...document.querySelectorAll('button')].find((button) => button.textContent === 'Stop');
      const watch = new MutationObserver(() => {
        if (stop.hidden) return;
        watch.disconnect();
        window.progresssaid = document.querySelector('#status').textContent;
        stop.click();
      });
      watch.observe(stop, { attributes: true, attributeFilter: ['hidden'] });
    });
    await page.getByRole('button', { name: 'Save output' }).click();
    await page.locator('#status', { hasText: 'Save output was stopped: nothing was saved.' }).waitFor({ timeout: waitlimit });
    assert.match(await page.evaluate(() => window.progresssaid), /^Working: [\d,]+ of 6,001 steps, [\d,.]+ [KMG]B of output written…$/);
    assert.equal(await position(page), 'Step 6001 of 6001');
    // The file chosen is left as it was: empty.
    if (picked) assert.equal((await picked(1)).size, 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('5,000 steps, then one that writes more than the page keeps: the console shows the end of its last line', async () => {
    const { encodelink } = await import('../link.js');
    // Each step enters a term in front of the others; the last lists the
    // 5,000 terms 150 times, 9 MB, so the front of the transcript is left
    // out, and ends with a line of 60,000 characters.
    const lines = Array.from({ length: 5000 }, (_, i) => `1 ${((i + 1) % 9) + 1} ${i + 1}`);
    lines.push(Array(150).fill('2').join(' '));
    const page = await openlink(await encodelink({ lines, step: lines.length }));
    await reached(page, 'Step 5001 of 5001');
    await settled(page);
    const console = await page.getByRole('log').innerText();
    assert.match(console, /^\[[\d,]+ characters of earlier output are left out here; Save output has all of it\]\n…/);
    assert.match(console, /4 x \^ 3 \+ {2}3 x \^ 2 \+ {2}2 x \^ 1\s+Press 1 /, 'the end of the last listing');
    assert.match(console, /Enter Your Choice :\s*$/);
    // The console is the transcript's end, not a node for each of the
    // thousands of steps left out before it.
    assert.ok((await page.locator('#transcript > *').count()) < 20);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a line that takes seconds to read shows how far it is, and Stop in the middle of it keeps every answer', async () => {
    // 60,000 terms on one line, at exponents in no order: each insertion
    // walks the list, so the program reads the line for seconds.
    let seed = 1;
    const exponent = () => (seed = (seed * 48271) % 2147483647);
    const lines = ['1 5 3', Array.from({ length: 60000 }, () => `1 1 ${exponent()}`).join(' '), '2'];
    const file = join(mkdtempSync(join(tmpdir(), 'polyadd-test-')), 'answers.txt');
    writeFileSync(file, lines.map((line) => line + '\n').join(''));
    const page = await openlink('');
    await settled(page);
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: 'Open answers' }).click()]);
    await chooser.setFiles(file);
    await page.locator('#status', { hasText: /^Working: 1 of 3 steps, the next one's line [\d,]+ KB of [\d,]+ KB read…$/ }).waitFor({ timeout: waitlimit });
    await page.getByRole('button', { name: 'Stop' }).click();
    await settled(page);
    assert.match(await status(page), /^Stopped at step 1 of 3: all 3 steps are kept, the last 2 not run yet/);
    assert.equal(await position(page), 'Step 1 of 3');
    // The program at step 1 is sound, and the steps after it are there.
    await page.getByRole('button', { name: 'Forward' }).click();
    await reached(page, 'Step 2 of 3');
    await settled(page);
    assert.match(await page.getByRole('log').innerText(), /NODE is Added \n\n[^]*Enter Your Choice :\s*$/);
    await page.getByRole('button', { name: 'Forward' }).click();
    await reached(page, 'Step 3 of 3');
    await settled(page);
    assert.equal(await savedanswers(page), lines.map((line) => line + '\n').join(''));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('400,001 steps: asked first, declined, then stopped; a reload does not reopen it unasked', async () => {
    const { encodelink } = await import('../link.js');
    const lines = [Array(30000).fill('1 1 1').join(' '), ...Array(400000).fill('2')];
    const fragment = await encodelink({ lines, step: lines.length });
    const page = await openlink(fragment);
    await answer(page, /large session \(400,001 steps, 958 KB of answers\)/, 'Do not open it');
    await settled(page);
    assert.equal(await status(page), 'The link was not opened.');
    assert.equal(await position(page), 'Step 0 of 0');

    // Pasted again into the address bar, and opened this time.
    await page.evaluate((hash) => (location.hash = hash), fragment);
    await answer(page, /large session/, 'Open the link');
    await page.getByRole('button', { name: 'Stop' }).click();
    await settled(page);
    const [, at] = (await status(page)).match(/^Stopped at step ([\d,]+) of 400,001: all 400,001 steps are kept/);
    assert.equal(await position(page), `Step ${at.replaceAll(',', '')} of 400001`);
    assert.ok(await page.getByRole('textbox', { name: 'Answer' }).isEnabled());
    assert.ok(await page.getByRole('button', { name: 'Start again' }).isEnabled());

    await page.reload();
    await settled(page);
    assert.equal(await position(page), 'Step 0 of 0');
    assert.match(await status(page), /^A session of 400,001 answers, not all run yet \(it was left at step [\d,]+\), is kept and was not opened again/);
    assert.ok(await page.getByRole('button', { name: 'Open it' }).isVisible());
    assert.ok(await page.getByRole('textbox', { name: 'Answer' }).isEnabled());
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
