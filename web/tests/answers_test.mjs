// Answers saved and opened as files, and a session of a teacher's size: the
// page must stay whole and truthful, and draw only what is in view.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import {
  copiedlink,
  drawnlists,
  endinput,
  native,
  openpage,
  savedoutput,
  settled,
  typeline,
  usebrowser,
} from './support.mjs';

const { browser, server } = usebrowser();
const scratch = mkdtempSync(join(tmpdir(), 'polyadd-answers-'));

async function savedanswers(page) {
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', { name: 'Save answers' }).click(),
  ]);
  return readFileSync(await download.path());
}

async function openanswers(page, name, bytes) {
  const file = join(scratch, name);
  writeFileSync(file, bytes);
  const [chooser] = await Promise.all([
    page.waitForEvent('filechooser'),
    page.getByRole('button', { name: 'Open answers' }).click(),
  ]);
  await chooser.setFiles(file);
  await settled(page);
}

// What the native program writes reading `answers` as its standard input.
function nativeon(answers) {
  const result = spawnSync(native, [], { input: answers });
  assert.equal(result.status, 0);
  return result.stdout;
}

const position = (page) => page.locator('#step-position').textContent();

describe('answers as files', () => {
  test('saved answers make the native program write what Save output gives after End input', async () => {
    const page = await openpage(browser().context, server().url);
    const typed = ['1 3 2', '', '3 x', '1 4 2', '3', '7', '-1', '5', '4'];
    for (const line of typed) await typeline(page, line);
    // At the last step, at an earlier one, and at step 0.
    for (const back of [0, 4, 5]) {
      for (let step = 0; step < back; step++) await page.getByRole('button', { name: 'Back one step' }).click();
      await settled(page);
      const answers = await savedanswers(page);
      const shown = Number((await position(page)).match(/^Step (\d+)/)[1]);
      assert.equal(answers.toString(), typed.slice(0, shown).map((line) => line + '\n').join(''));
      // End input there, which is a step of its own: the output then is
      // what the native program writes for the file.
      await endinput(page);
      assert.ok((await savedoutput(page)).equals(nativeon(answers)), `at step ${shown}`);
      // Saved again after End input, the file is the same: End input is its end.
      assert.ok((await savedanswers(page)).equals(answers));
      await page.getByRole('button', { name: 'Back one step' }).click();
      await settled(page);
      for (const line of typed.slice(shown)) await typeline(page, line);
    }
    assert.deepEqual(page.errors.map(String), []);
    await page.close();
  });

  test('opened answers, with CR LF and a byte-order mark, are a session to step through and go on from', async () => {
    const page = await openpage(browser().context, server().url);
    const lines = ['1 5 3', '3 4 2', '5', '<b>x</b>', '2'];
    await openanswers(page, 'windows.txt', '\uFEFF' + lines.join('\r\n') + '\r\n');
    assert.equal(await position(page), 'Step 5 of 5');
    assert.ok(await page.getByRole('button', { name: 'Step 4: <b>x</b>' }).isVisible());
    assert.equal(await page.locator('#steps b').count(), 0);
    // Not ended: the session goes on from the file's last answer.
    assert.ok(await page.getByRole('textbox', { name: 'Answer' }).isEnabled());
    await typeline(page, '4');
    await endinput(page);
    assert.ok((await savedoutput(page)).equals(nativeon([...lines, '4'].map((line) => line + '\n').join(''))));
    // Its answers saved are the file's, in plain LF lines.
    assert.equal((await savedanswers(page)).toString(), [...lines, '4'].map((line) => line + '\n').join(''));
    await page.close();
  });
});

describe('a session of 10,000 steps', () => {
  test('opens, steps back and forth, and draws only what is in view', async () => {
    const steps = 10000;
    const lines = [];
    for (let index = 0; lines.length < steps; index++) lines.push('1', `${(index % 9) + 1} ${steps - index}`);
    const page = await openpage(browser().context, server().url);
    await openanswers(page, 'long.txt', lines.join('\n') + '\n');
    assert.equal(await position(page), `Step ${steps} of ${steps}`);

    // The step list holds a window of rows, not 10,001 of them, and says
    // how long it is.
    const rows = page.locator('#steps li');
    assert.ok((await rows.count()) < 100, `${await rows.count()} rows drawn`);
    assert.equal(await rows.first().getAttribute('aria-setsize'), String(steps + 1));
    assert.ok(await page.getByRole('button', { name: `Step ${steps}: ${lines[steps - 1]}` }).isVisible());
    // The console holds the end of the transcript, and says the rest is saved.
    const console = await page.getByRole('log').innerText();
    assert.ok(console.length < 20000);
    assert.match(console, /earlier output is not shown here; Save output has all of it/);
    assert.match(console, /Enter Your Choice : $/);

    // Polynomial one has 5,000 terms, drawn as its ends and the term just
    // placed, and read alike.
    const { one } = await drawnlists(page);
    assert.equal(one.boxes.length + one.hidden.reduce((a, b) => a + b, 0), 5000);
    assert.ok(one.boxes.length <= 8);
    assert.deepEqual(one.boxes.at(-1).placed, true);
    assert.equal(one.boxes.at(-1).expo, '5001');
    const caption = await page.locator('#lists-caption').textContent();
    assert.equal(
      caption,
      'Polynomial one (5,000 terms): 1x^10000, 4,997 more terms, 4x^5002, 5x^5001, end. ' +
        'Polynomial two: no terms. Last sum: no terms. Just placed: 5x^5001 in polynomial one.',
    );
    assert.equal((await savedanswers(page)).toString(), lines.join('\n') + '\n');

    // Back, to step 1 and forward again show what the native program shows.
    await page.getByRole('button', { name: 'Back one step' }).click();
    await settled(page);
    assert.equal(await position(page), `Step ${steps - 1} of ${steps}`);
    assert.equal((await drawnlists(page)).one.boxes.at(-1).expo, '5002');

    // Its link opens, at that step, with the last step still there.
    const link = await copiedlink(page);
    const reopened = await openpage(browser().context, link);
    assert.equal(await position(reopened), `Step ${steps - 1} of ${steps}`);
    assert.deepEqual(await drawnlists(reopened), await drawnlists(page));
    await reopened.getByRole('button', { name: 'Forward one step' }).click();
    await settled(reopened);
    assert.equal((await drawnlists(reopened)).one.boxes.at(-1).expo, '5001');
    assert.deepEqual(reopened.errors.map(String), []);
    await reopened.close();
    await page.locator('#steps').evaluate((list) => (list.scrollTop = 0));
    await page.getByRole('button', { name: 'Step 1: 1', exact: true }).click();
    await settled(page);
    assert.equal(await position(page), `Step 1 of ${steps}`);
    await page.getByRole('button', { name: 'Forward one step' }).click();
    await settled(page);
    assert.deepEqual((await drawnlists(page)).one.boxes.map((box) => box.expo), ['10000']);
    await endinput(page);
    assert.equal(await position(page), 'Step 3 of 3');
    assert.ok((await savedoutput(page)).equals(nativeon('1\n1 10000\n')));
    assert.deepEqual(page.errors.map(String), []);
    await page.close();
  });
});

describe('a UTF-16 answers file, as Notepad\'s "Unicode" saves', () => {
  const answers = '1 5 3\n3 4 2\n5\n';
  const le = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(answers, 'utf16le')]);
  const be = Buffer.from(le).swap16();
  for (const [name, bytes] of [['little-endian', le], ['big-endian', be]]) {
    test(`${name}: refused as the native program refuses it, in one line that says what to do`, async () => {
      const refused = spawnSync(native, [], { input: bytes });
      assert.notEqual(refused.status, 0);
      assert.match(refused.stderr.toString(), /UTF-16/);
      const page = await openpage(browser().context, server().url);
      await typeline(page, '1 9 9');
      await openanswers(page, `${name}.txt`, bytes);
      await page.waitForFunction(() => /UTF-16|Opened/.test(document.getElementById('status').textContent));
      assert.match(await page.getByRole('status').innerText(), /UTF-16 text.*save it as UTF-8/);
      assert.equal(await position(page), 'Step 1 of 1', 'the session shown stays');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});
