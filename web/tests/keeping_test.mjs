// Nothing thrown away unasked: the session kept over a reload, Start again
// asked and undone, a link that meets a kept session, lines sent after the
// program's end, a session too long for a link, and a program that fails to
// load.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import {
  copiedlink,
  nativebeforewait,
  openpage,
  paste,
  savedoutput,
  serve,
  settled,
  site,
  typeline,
  usebrowser,
} from './support.mjs';

const { browser, server } = usebrowser();
const position = (page) => page.locator('#step-position').textContent();
const status = (page) => page.getByRole('status').innerText();
const focusedname = (page) =>
  page.evaluate(() => document.activeElement?.getAttribute('aria-label') || document.activeElement?.textContent);

describe('the session kept in the browser', () => {
  test('a reload reopens the session at the step shown', async () => {
    const page = await openpage(browser().context, server().url);
    const typed = ['1 5 3', '3 4 2', '5', '2'];
    for (const line of typed) await typeline(page, line);
    await page.getByRole('button', { name: 'Back one step' }).click();
    await settled(page);
    const before = await savedoutput(page);
    await page.reload();
    await settled(page);
    assert.equal(await position(page), 'Step 3 of 4');
    assert.ok((await savedoutput(page)).equals(before));
    assert.ok(before.equals(nativebeforewait(typed.slice(0, 3))));
    // Kept under the page's own path and the tab's own key.
    const keys = await page.evaluate(() => Object.keys(localStorage));
    assert.equal(keys.length, 1);
    assert.match(keys[0], /^polyadd:session:\/:[-\w]+$/);
    // What is kept there is data too: anything but a session is set aside.
    await page.close();
    for (const kept of ['{"entries":["1",2],"shown":1}', '{"entries":["1"],"shown":5}', 'not json', '[]']) {
      const other = await browser().context.newPage();
      await other.addInitScript((text) => {
        if (location.protocol !== 'http:') return;
        localStorage.clear();
        localStorage.setItem('polyadd:session:/', text);
        localStorage.setItem('polyadd:session:/:another-tab', text);
      }, kept);
      const errors = [];
      other.on('pageerror', (error) => errors.push(error));
      await other.goto(server().url);
      await settled(other);
      assert.equal(await position(other), 'Step 0 of 0', kept);
      assert.deepEqual(errors.map(String), []);
      await other.close();
    }
  });

  test('a storage that refuses everything leaves the page working, and says so once', async () => {
    const page = await browser().context.newPage();
    await page.addInitScript(() => {
      if (location.protocol === 'http:') localStorage.clear();
      Storage.prototype.setItem = () => {
        throw new DOMException('full', 'QuotaExceededError');
      };
    });
    await page.goto(server().url);
    await settled(page);
    for (const line of ['1 5 3', '2']) await typeline(page, line);
    assert.equal(await position(page), 'Step 2 of 2');
    assert.match(await status(page), /could not be kept for a reload \(QuotaExceededError\)/);
    assert.ok((await savedoutput(page)).equals(nativebeforewait(['1 5 3', '2'])));
    await page.close();
  });

  test('Start again asks before dropping more than one step, and Undo brings the session back', async () => {
    const page = await openpage(browser().context, server().url);
    const startagain = page.getByRole('button', { name: 'Start again' });
    const dialog = page.getByRole('dialog');
    await typeline(page, '1 5 3');
    // One step goes without asking.
    await startagain.click();
    await settled(page);
    assert.equal(await dialog.count(), 0);
    assert.equal(await position(page), 'Step 0 of 0');

    for (const line of ['1 5 3', '3 4 2', '5']) await typeline(page, line);
    const before = await savedoutput(page);
    for (const [choice, expected] of [['Cancel', 'Step 3 of 3'], ['Drop the session', 'Step 0 of 0']]) {
      await startagain.click();
      await dialog.waitFor();
      assert.match(await dialog.innerText(), /drops the session of 3 steps/);
      await dialog.getByRole('button', { name: choice }).click();
      await settled(page);
      assert.equal(await position(page), expected, choice);
      assert.notEqual(await focusedname(page), null, 'the focus is on a control again');
      assert.equal(await page.evaluate(() => document.activeElement === document.body), false);
    }
    await page.getByRole('button', { name: 'Undo' }).click();
    await settled(page);
    assert.equal(await position(page), 'Step 3 of 3');
    assert.ok((await savedoutput(page)).equals(before));
    await page.close();
  });

  test('typing at an earlier step and Open answers can be undone from the status line', async () => {
    const page = await openpage(browser().context, server().url);
    const typed = ['1 5 3', '3 4 2', '5', '2'];
    for (const line of typed) await typeline(page, line);
    const whole = await savedoutput(page);
    const undo = page.getByRole('button', { name: 'Undo' });
    await page.getByRole('button', { name: 'Step 1: 1 5 3' }).click();
    await settled(page);
    await typeline(page, '4');
    assert.equal(await position(page), 'Step 2 of 2');
    assert.match(await status(page), /Steps 2 to 4 were replaced .* session of 4 steps before it can be brought back/);
    await undo.click();
    await settled(page);
    assert.equal(await position(page), 'Step 1 of 4');
    await page.getByRole('button', { name: 'Step 4: 2' }).click();
    await settled(page);
    assert.ok((await savedoutput(page)).equals(whole));

    const dir = mkdtempSync(join(tmpdir(), 'polyadd-answers-'));
    const file = join(dir, 'other.txt');
    writeFileSync(file, '1 9 9\n');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: 'Open answers' }).click()]);
    await chooser.setFiles(file);
    await page.locator('#step-position', { hasText: 'Step 1 of 1' }).waitFor();
    await settled(page);
    assert.match(await status(page), /Opened other\.txt: 1 answers\. The session of 4 steps before it can be brought back/);
    await undo.click();
    await settled(page);
    assert.equal(await position(page), 'Step 4 of 4');
    assert.ok((await savedoutput(page)).equals(whole));
    rmSync(dir, { recursive: true, force: true });
    await page.close();
  });

  test('two tabs keep a session each; a reload reopens its own, a new tab the one used last; kept sessions are listed and forgotten', async () => {
    const a = await openpage(browser().context, server().url);
    await typeline(a, '1 5 3');
    const b = await openpage(browser().context, server().url, '', { keep: true });
    // A new tab opens the session used last, without making it its own.
    assert.equal(await position(b), 'Step 1 of 1');
    await typeline(b, '3 4 2');
    await typeline(b, '4');
    await typeline(a, '2');
    // Each tab writes only its own, whichever writes last or closes first.
    await b.reload();
    await settled(b);
    assert.equal(await position(b), 'Step 3 of 3');
    assert.ok((await savedoutput(b)).equals(nativebeforewait(['1 5 3', '3 4 2', '4'])));
    await a.close();
    await b.reload();
    await settled(b);
    assert.equal(await position(b), 'Step 3 of 3');
    // B's, reloaded since, is the one used last.
    const c = await openpage(browser().context, server().url, '', { keep: true });
    assert.ok((await savedoutput(c)).equals(nativebeforewait(['1 5 3', '3 4 2', '4'])));

    const dialog = c.getByRole('dialog', { name: 'Sessions kept in this browser' });
    await c.getByRole('button', { name: 'Kept sessions' }).click();
    await dialog.waitFor();
    const sessions = dialog.getByRole('listitem');
    assert.equal(await sessions.count(), 2);
    assert.match(await sessions.nth(0).innerText(), /^3 steps, at step 3/);
    assert.match(await sessions.nth(1).innerText(), /^2 steps, at step 2/);
    await dialog.getByRole('button', { name: /^Forget the session of 2 steps/ }).click();
    assert.equal(await sessions.count(), 1);
    await dialog.getByRole('button', { name: 'Close' }).click();
    assert.equal(await c.evaluate(() => Object.keys(localStorage).length), 1);
    for (const page of [b, c]) await page.close();
  });

  test("a tab the browser duplicated takes a key of its own and never writes over its original's session", async () => {
    const original = await openpage(browser().context, server().url);
    await typeline(original, '1 5 3');
    const id = await original.evaluate(() => sessionStorage.getItem('polyadd:tab:/'));
    // What duplicating a tab does: a copy of its sessionStorage.
    const duplicate = await browser().context.newPage();
    await duplicate.addInitScript((copied) => {
      if (location.protocol === 'http:' && !sessionStorage.getItem('polyadd:tab:/')) sessionStorage.setItem('polyadd:tab:/', copied);
    }, id);
    await duplicate.goto(server().url);
    await settled(duplicate);
    assert.equal(await position(duplicate), 'Step 1 of 1');
    await typeline(duplicate, '3 4 2');
    assert.notEqual(await duplicate.evaluate(() => sessionStorage.getItem('polyadd:tab:/')), id);
    await original.reload();
    await settled(original);
    assert.ok((await savedoutput(original)).equals(nativebeforewait(['1 5 3'])));
    for (const page of [original, duplicate]) await page.close();
  });

  test('a link never replaces the kept session unasked', async () => {
    const first = await openpage(browser().context, server().url);
    for (const line of ['1 5 3', '3 4 2']) await typeline(first, line);
    const kept = await savedoutput(first);
    await first.close();
    const link = '#in=' + encodeURIComponent('1 9 9');
    for (const [choice, expected] of [['Keep this session', 'Step 2 of 2'], ['Open the link', 'Step 1 of 1']]) {
      const page = await openpage(browser().context, server().url, link, { keep: true });
      const dialog = page.getByRole('dialog');
      await dialog.waitFor();
      assert.match(await dialog.innerText(), /This link opens a session of 1 step, at step 1\. The page has a session of 2 steps/);
      await dialog.getByRole('button', { name: choice }).click();
      await settled(page);
      assert.equal(await position(page), expected, choice);
      assert.equal(new URL(page.url()).hash, '', 'a reload opens what is kept, not the link again');
      if (choice === 'Open the link') {
        assert.ok((await savedoutput(page)).equals(nativebeforewait(['1 9 9'])));
        await page.getByRole('button', { name: 'Undo' }).click();
        await settled(page);
      }
      assert.ok((await savedoutput(page)).equals(kept), 'the kept session, whole');
      await page.close();
    }
  });
});

describe('lines sent after the program has ended', () => {
  test('are no steps, from a link or a paste, and Start again is offered', async () => {
    const cases = [
      ['#in=' + encodeURIComponent('1 5 3\n6\n2\n4'), [], ['1 5 3', '6'], /ended at step 2; the 2 lines after it were not sent/],
      ['', ['1 5 3', '6\n3 4 2\n'], ['1 5 3', '6'], /has ended/],
    ];
    for (const [fragment, typed, steps, complaint] of cases) {
      const page = await openpage(browser().context, server().url, fragment);
      for (const text of typed) {
        if (text.includes('\n')) await paste(page, text);
        else await typeline(page, text);
      }
      assert.equal(await position(page), `Step ${steps.length} of ${steps.length}`);
      assert.match(await status(page), complaint);
      await page.waitForFunction(() => document.activeElement?.id === 'start-again');
      assert.equal(await focusedname(page), 'Start again');
      const output = (await savedoutput(page)).toString();
      assert.ok(output.endsWith(' EXIT FROM PROGRAM \n'));
      assert.equal(output.match(/Enter Your Choice/g).length, 2, 'nothing was read after 6');
      await page.close();
    }
  });
});

describe('a session too long for a link', () => {
  test('says so when the link is asked for, and offers Save answers', async () => {
    const page = await openpage(browser().context, server().url);
    // Random answers, each refused by the program as a whole (so that none
    // ends it): they do not compress into a link that would open.
    const lines = Array.from({ length: 4000 }, () => 'x' + Math.random().toString(36).slice(2) + Math.random().toString(36).slice(2));
    const scratch = mkdtempSync(join(tmpdir(), 'polyadd-keeping-'));
    writeFileSync(join(scratch, 'random.txt'), lines.join('\n') + '\n');
    const [chooser] = await Promise.all([
      page.waitForEvent('filechooser'),
      page.getByRole('button', { name: 'Open answers' }).click(),
    ]);
    await chooser.setFiles(join(scratch, 'random.txt'));
    await settled(page);
    assert.equal(await position(page), 'Step 4000 of 4000');
    await page.getByRole('button', { name: 'Copy link' }).click();
    await page.waitForFunction(() => /too long for a link/.test(document.getElementById('status').textContent));
    assert.match(await status(page), /too long for a link that opens again: use Save answers/);
    assert.equal(await focusedname(page), 'Save answers');
    assert.equal(await page.getByRole('textbox', { name: 'Link' }).inputValue(), '');
    rmSync(scratch, { recursive: true, force: true });
    await page.close();
  });
});

// A module whose import the program's polyadd.js does not provide: what a
// cached polyadd.js meeting a newer polyadd.wasm looks like.
const mismatched = Buffer.from([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // the magic number, version 1
  0x01, 0x04, 0x01, 0x60, 0x00, 0x00, // one type: () -> ()
  0x02, 0x14, 0x01, 0x03, 0x65, 0x6e, 0x76, 0x0c, ...Buffer.from('polyadd_gone'), 0x00, 0x00, // import env.polyadd_gone
]);

describe('a program that fails to load', () => {
  const cases = [
    ['a polyadd.wasm of another build', 'polyadd.wasm', mismatched, /did not start .*different builds/],
    ['a polyadd.wasm that is not WebAssembly', 'polyadd.wasm', Buffer.from('<html>not found</html>'), /polyadd\.wasm\) did not load/],
    ['no polyadd.js', 'polyadd.js', null, /polyadd\.js\) did not load/],
  ];
  for (const [name, file, bytes, complaint] of cases) {
    test(`${name}: says so in one line, with Try again`, async () => {
      const root = mkdtempSync(join(tmpdir(), 'polyadd-broken-'));
      cpSync(site, root, { recursive: true });
      if (bytes) writeFileSync(join(root, file), bytes);
      else rmSync(join(root, file));
      const broken = await serve(root);
      const page = await openpage(browser().context, broken.url);
      const line = await status(page);
      assert.match(line, complaint);
      assert.doesNotMatch(line.trim(), /\n/);
      assert.equal(await focusedname(page), 'Try again');
      // Put right, Try again loads the program.
      cpSync(join(site, file), join(root, file));
      await page.getByRole('button', { name: 'Try again' }).click();
      await page.getByRole('textbox', { name: 'Answer' }).and(page.locator(':enabled')).waitFor();
      await typeline(page, '1 5 3');
      assert.ok((await savedoutput(page)).equals(nativebeforewait(['1 5 3'])));
      await page.close();
      await broken.close();
      rmSync(root, { recursive: true, force: true });
    });
  }
});

describe('dialogs and keys typed on', () => {
  test('each dialog that can drop something starts on the choice that keeps it', async () => {
    const cases = [
      ['Start again?', '', (page) => page.getByRole('button', { name: 'Start again' }).click(), 'Cancel'],
      ['a link over a kept session', '#in=' + encodeURIComponent('1 9 9'), null, 'Keep this session'],
    ];
    for (const [name, fragment, opendialog, harmless] of cases) {
      const first = await openpage(browser().context, server().url);
      for (const line of ['1 5 3', '3 4 2']) await typeline(first, line);
      let page = first;
      if (fragment) {
        page = await openpage(browser().context, server().url, fragment, { keep: true });
      } else {
        await opendialog(page);
      }
      await page.getByRole('dialog').waitFor();
      await page.waitForFunction(() => document.activeElement?.closest('#ask'));
      assert.equal(await focusedname(page), harmless, name);
      await page.keyboard.press('Enter');
      await page.getByRole('dialog').waitFor({ state: 'hidden' });
      await settled(page);
      assert.equal(await position(page), 'Step 2 of 2', name);
      for (const open of new Set([first, page])) await open.close();
    }
  });

  test('keys typed on after choice 6 never drop the session', async () => {
    const page = await openpage(browser().context, server().url);
    for (const line of ['1 5 3', '3 4 2', '6']) await typeline(page, line);
    await page.waitForFunction(() => document.activeElement?.id === 'start-again');
    // As at a terminal: 2 Enter, 1 7 7 Enter, 2 Enter, then Escape.
    for (const key of ['2', 'Enter', '1', 'Space', '7', 'Space', '7', 'Enter', '2', 'Enter', 'Escape']) {
      await page.keyboard.press(key);
    }
    // Save answers waits for any dialog to close, and follows whatever the
    // keys set going.
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: 'Save answers' }).click(),
    ]);
    assert.equal(readFileSync(await download.path(), 'utf8'), '1 5 3\n3 4 2\n6\n');
    await settled(page);
    assert.equal(await position(page), 'Step 3 of 3');
    await page.close();
  });

  test('Start again on an empty session keeps the Undo before it', async () => {
    const page = await openpage(browser().context, server().url);
    const startagain = page.getByRole('button', { name: 'Start again' });
    await typeline(page, '1 5 3');
    await startagain.click();
    await settled(page);
    await page.getByRole('button', { name: 'Undo' }).waitFor();
    assert.equal(await position(page), 'Step 0 of 0');
    await startagain.click();
    await settled(page);
    assert.ok(await page.getByRole('button', { name: 'Undo' }).isVisible(), 'the Undo is still offered');
    await page.getByRole('button', { name: 'Undo' }).click();
    await settled(page);
    assert.equal(await position(page), 'Step 1 of 1');
    await page.close();
  });
});

describe('the smaller faults', () => {
  test('declining a link pasted into the address leaves the console not busy', async () => {
    const page = await openpage(browser().context, server().url);
    for (const line of ['1 5 3', '3 4 2']) await typeline(page, line);
    await page.evaluate((hash) => (location.hash = hash), '#in=' + encodeURIComponent('1 9 9'));
    const dialog = page.getByRole('dialog');
    await dialog.waitFor();
    await dialog.getByRole('button', { name: 'Keep this session' }).click();
    await page.waitForFunction(() => /Kept this session/.test(document.getElementById('status').textContent));
    assert.equal(await page.locator('#console').getAttribute('aria-busy'), 'false');
    assert.equal(await position(page), 'Step 2 of 2');
    await page.close();
  });

  test('Copy link on an answer that holds a line end (altered storage) says why there is no link, and throws nothing', async () => {
    const first = await openpage(browser().context, server().url);
    // Under the path alone, as an earlier page kept it; saved last.
    await first.evaluate(() =>
      localStorage.setItem(
        `polyadd:session:${location.pathname}`,
        JSON.stringify({ entries: ['1 5 3\n3 4 2', '5'], shown: 2, saved: Date.now() + 1e9 }),
      ),
    );
    await first.close();
    const page = await openpage(browser().context, server().url, '', { keep: true });
    assert.equal(await position(page), 'Step 2 of 2');
    const thrown = new Promise((resolve) => page.once('pageerror', resolve));
    await page.getByRole('button', { name: 'Copy link' }).click();
    await Promise.race([page.waitForFunction(() => /no link/.test(document.getElementById('status').textContent)), thrown]);
    assert.deepEqual(page.errors, []);
    assert.match(await status(page), /no link: the answer of step 1 holds a line end.*Save answers/);
    assert.equal(await page.getByRole('textbox', { name: 'Link' }).inputValue(), '');
    await page.close();
  });
});

describe('a kept session the page cannot read', () => {
  const cases = [
    ['invalid JSON', '{"entries":["1 5 3"', 'Download it', '{"entries":["1 5 3"'],
    ['a null among the answers', '{"entries":["1 5 3",null,"3 4 2"],"shown":1}', 'Download its answers', '1 5 3\n3 4 2\n'],
    ['a newer layout', '{"version":99,"entries":["1 5 3"],"shown":1}', 'Download its answers', '1 5 3\n'],
  ];
  for (const [name, text, offer, downloaded] of cases) {
    test(`${name}: kept aside untouched, told in one line, offered as a download`, async () => {
      const page = await openpage(browser().context, server().url);
      await typeline(page, '9 9 9');
      // Put in this tab's place just before the reload's page reads it (a
      // page that is left stores its session).
      await page.evaluate((poison) => sessionStorage.setItem('polyadd-test-poison', poison), text);
      await page.addInitScript(() => {
        const poison = sessionStorage.getItem('polyadd-test-poison');
        if (poison === null) return;
        sessionStorage.removeItem('polyadd-test-poison');
        localStorage.setItem(`polyadd:session:${location.pathname}:${sessionStorage.getItem(`polyadd:tab:${location.pathname}`)}`, poison);
      });
      await page.reload();
      await settled(page);
      assert.match(await status(page), /^The session kept in this tab could not be opened \(.+\); it is kept aside, untouched\./);
      const aside = () =>
        page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('polyadd:aside:')).map((key) => localStorage.getItem(key)));
      assert.deepEqual(await aside(), [text]);
      const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: offer }).click()]);
      assert.equal(readFileSync(await download.path(), 'utf8'), downloaded);
      // The page goes on, and keeps its own session elsewhere.
      await typeline(page, '1 2 3');
      await page.reload();
      await settled(page);
      assert.equal(await position(page), 'Step 1 of 1');
      assert.deepEqual(await aside(), [text], 'never written over');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});
