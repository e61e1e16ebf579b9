// The page by keyboard alone, to assistive technology, on a phone's width,
// and opened from disk.
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';
import { test } from 'node:test';
import { nativeoutput, openpage, paste, settled, site, usebrowser } from './support.mjs';

const { browser, server } = usebrowser();

// Presses Tab until the control named `name` has the focus.
async function tabto(page, name) {
  for (let presses = 0; presses < 20; presses++) {
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(
      () => document.activeElement?.getAttribute('aria-label') || document.activeElement?.textContent,
    );
    if (focused === name) return;
  }
  assert.fail(`Tab never reached ${name}`);
}

test('a session by keyboard alone, paste included', async () => {
  const page = await openpage(browser().context, server().url);
  // The answer box has the focus from the start.
  await page.keyboard.type('1 5 3');
  await page.keyboard.press('Enter');
  await settled(page);
  // Several lines pasted at once are sent one after another.
  await paste(page, '3 4 2\n5\n2');
  assert.equal(await page.getByRole('textbox', { name: 'Answer' }).inputValue(), '2');
  await page.keyboard.press('Enter');
  await settled(page);
  assert.equal(await page.locator('#step-position').textContent(), 'Step 4 of 4');

  await tabto(page, 'End input');
  await page.keyboard.press('Enter');
  await settled(page);
  await tabto(page, 'Save output');
  const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
  const { readFileSync } = await import('node:fs');
  assert.ok(readFileSync(await download.path()).equals(nativeoutput(['1 5 3', '3 4 2', '5', '2'])));

  await tabto(page, 'Back one step');
  await page.keyboard.press('Enter');
  await settled(page);
  assert.equal(await page.locator('#step-position').textContent(), 'Step 4 of 5');
  // The step list is one tab stop, at the step shown; the arrows move in it.
  await tabto(page, 'Step 4: 2');
  await page.keyboard.press('Home');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Space');
  await settled(page);
  assert.equal(await page.locator('#step-position').textContent(), 'Step 1 of 5');
  await page.close();
});

test('roles, labels and the text alternative of the drawing', async () => {
  const page = await openpage(browser().context, server().url, '#in=' + encodeURIComponent('1 5 3\n1 -2 0\n3 4 2'));
  assert.equal(await page.getByRole('log').count(), 1);
  assert.match(await page.getByRole('log').innerText(), /Enter Your Choice : $/);
  assert.equal(await page.getByRole('textbox', { name: 'Answer' }).count(), 1);
  const drawing = page.getByRole('img', { name: /The lists after step 3/ });
  assert.equal(await drawing.count(), 1);
  const description = await drawing.evaluate((svg) => svg.querySelector('desc').textContent);
  assert.equal(
    description,
    'Polynomial one: 5x^3, -2x^0, end. Polynomial two: 4x^2, end. Last sum: no terms. ' +
      'Just placed: 4x^2 in polynomial two.',
  );
  for (const name of ['End input', 'Start again', 'Save output', 'Back one step', 'Forward one step']) {
    assert.equal(await page.getByRole('button', { name }).count(), 1, name);
  }
  await page.close();
});

test('on a phone\'s width nothing but the drawing scrolls sideways', async () => {
  const page = await openpage(browser().context, server().url, '#in=' + encodeURIComponent('1 123456789 3\n1 5 2\n1 4 1\n3 4 2\n5'));
  await page.setViewportSize({ width: 360, height: 780 });
  const widths = await page.evaluate(() => ({
    page: document.documentElement.scrollWidth,
    console: document.getElementById('console').getBoundingClientRect().width,
    answer: document.getElementById('answer').getBoundingClientRect().right,
  }));
  assert.ok(widths.page <= 360, `the page is ${widths.page}px wide`);
  assert.ok(widths.answer <= 360);
  assert.ok(widths.console > 250);
  await page.setViewportSize({ width: 1200, height: 900 });
  if (process.env.POLYADD_SCREENSHOT) await page.screenshot({ path: process.env.POLYADD_SCREENSHOT });
  await page.close();
});

test('opened from disk, it says in one line how to serve it', async () => {
  const page = await browser().context.newPage();
  await page.goto(pathToFileURL(join(site, 'index.html')).href);
  const status = page.getByRole('status');
  await assert.doesNotReject(status.waitFor());
  const text = (await status.innerText()).trim();
  assert.match(text, /make web/);
  assert.match(text, /http\.server/);
  await page.close();
});
