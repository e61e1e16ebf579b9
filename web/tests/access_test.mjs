// The page by keyboard alone, to assistive technology, on a phone's width,
// and opened from disk.
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';
import { test } from 'node:test';
import { consoletext, nativeoutput, openpage, paste, settled, site, typeline, usebrowser } from './support.mjs';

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

const focused = (page) =>
  page.evaluate(() => ({
    body: document.activeElement === document.body || document.activeElement === null,
    name: document.activeElement?.getAttribute('aria-label') || document.activeElement?.textContent,
  }));

test('the focus never falls to the page, and the step list is one tab stop', async () => {
  const page = await openpage(browser().context, server().url, '#in=' + encodeURIComponent('1 5 3\n3 4 2\n5'));
  // The list holds one tab stop, at the step shown; arrows, Home and End move it.
  assert.equal(await page.locator('#steps button[tabindex="0"]').count(), 1);
  await tabto(page, 'Step 3: 5');
  for (const [key, name] of [['Home', 'Start'], ['ArrowDown', 'Step 1: 1 5 3'], ['End', 'Step 3: 5'], ['ArrowUp', 'Step 2: 3 4 2']]) {
    await page.keyboard.press(key);
    assert.equal((await focused(page)).name, name === 'Start' ? 'Step 0: Start' : name, key);
  }
  // Enter on a step shows it, and the focus stays on it.
  await page.keyboard.press('Enter');
  await settled(page);
  assert.equal(await page.locator('#step-position').textContent(), 'Step 2 of 3');
  assert.deepEqual(await focused(page), { body: false, name: 'Step 2: 3 4 2' });
  // Shift+Tab leaves the list at once, for the control before it.
  await page.keyboard.press('Shift+Tab');
  assert.equal((await focused(page)).name, 'Forward one step');

  // Back until step 0, where Back is disabled.
  await page.getByRole('button', { name: 'Back one step' }).focus();
  for (let press = 0; press < 2; press++) {
    await page.keyboard.press('Enter');
    await settled(page);
  }
  assert.equal(await page.locator('#step-position').textContent(), 'Step 0 of 3');
  assert.equal((await focused(page)).body, false, 'after Back reached step 0');
  // End input, which disables itself and the answer box.
  await page.getByRole('button', { name: 'End input', exact: true }).focus();
  await page.keyboard.press('Enter');
  await settled(page);
  assert.deepEqual(await focused(page), { body: false, name: 'Start again' });
  // A dialog hands the focus back (asked with more than one step).
  await page.getByRole('button', { name: 'Back one step' }).click();
  await settled(page);
  for (const line of ['1', '2']) await typeline(page, line);
  await page.getByRole('button', { name: 'Start again' }).focus();
  await page.keyboard.press('Enter');
  await page.getByRole('dialog').waitFor();
  await page.keyboard.press('Escape');
  await page.getByRole('dialog').waitFor({ state: 'hidden' });
  assert.deepEqual(await focused(page), { body: false, name: 'Start again' });
  await page.close();
});

test('each step reads as the answer sent and the prompts it answered, in the program\'s words', async () => {
  const rtl = '1 5 \u05d0';
  const lines = ['1 5 3', '3', '4', '2', '3\u202e 2', '\u200b1', rtl, 'abc'];
  const page = await openpage(browser().context, server().url, '#in=' + encodeURIComponent(lines.join('\n')));
  const choice = 'Enter Your Choice';
  const expected = [
    ['Step 1: 1 5 3', [choice, 'Enter New Co-efficient', 'Enter New Exponent']],
    ['Step 2: 3', [choice]],
    ['Step 3: 4', ['Enter New Co-efficient']],
    ['Step 4: 2', ['Enter New Exponent']],
    ['Step 5: 3⟨U+202E⟩ 2', [choice, 'Enter New Co-efficient']],
    ['Step 6: ⟨U+200B⟩1', [choice]],
    [`Step 7: ${rtl}`, [choice, 'Enter New Co-efficient', 'Enter New Exponent']],
    ['Step 8: abc', [choice]],
  ];
  for (const [name, prompts] of expected) {
    const button = page.getByRole('button', { name, exact: true });
    const description = await button.evaluate((element) =>
      document.getElementById(element.getAttribute('aria-describedby'))?.textContent,
    );
    assert.equal(description, `answers ${prompts.join(', ')}`, name);
  }
  // The transcript shows the answers as sent, too, and a right-to-left one
  // in the order it was typed, isolated.
  const console = await consoletext(page);
  assert.ok(console.includes('3⟨U+202E⟩ 2\n'));
  assert.ok(console.includes('⟨U+200B⟩1\n'));
  for (const where of ['#transcript', '#steps']) {
    const shown = page.locator(`${where} .ltr`).filter({ hasText: rtl });
    assert.equal(await shown.first().getAttribute('dir'), 'ltr', where);
    assert.equal(await shown.first().evaluate((element) => getComputedStyle(element).unicodeBidi), 'isolate-override');
  }
  // Typing at an earlier step warns that the later steps go.
  await page.getByRole('button', { name: 'Step 2: 3', exact: true }).click();
  await settled(page);
  const box = page.getByRole('textbox', { name: 'Answer' });
  const warning = await box.evaluate((element) => document.getElementById(element.getAttribute('aria-describedby')).textContent);
  assert.equal(warning, 'You are at step 2 of 8: an answer sent here replaces steps 3 to 8.');
  // The step shown is scrolled into view in the list.
  const inview = await page.locator('#steps').evaluate((list) => {
    const row = list.querySelector('[aria-current="step"]').getBoundingClientRect();
    const box = list.getBoundingClientRect();
    return row.top >= box.top && row.bottom <= box.bottom;
  });
  assert.ok(inview);
  await page.close();
});

test('in both colour schemes the console has an edge and the focused step is plain to see', async () => {
  const page = await openpage(browser().context, server().url, '#in=' + encodeURIComponent('1 5 3\n2'));
  for (const scheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.getByRole('button', { name: 'Step 1: 1 5 3' }).focus();
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowDown');
    const look = await page.evaluate(() => {
      const style = (element) => getComputedStyle(element);
      const console = style(document.getElementById('console'));
      const row = style(document.activeElement);
      return {
        paper: style(document.body).backgroundColor,
        edge: [console.borderTopStyle, console.borderTopWidth, console.borderTopColor],
        ring: [row.outlineStyle, parseFloat(row.outlineWidth), row.outlineColor],
        ground: row.backgroundColor,
        name: document.activeElement.getAttribute('aria-label'),
      };
    });
    assert.equal(look.name, 'Step 1: 1 5 3');
    assert.equal(look.edge[0], 'solid', scheme);
    assert.notEqual(look.edge[2], look.paper, `${scheme}: the console's edge stands out from the page`);
    assert.equal(look.ring[0], 'solid', scheme);
    assert.ok(look.ring[1] >= 3, `${scheme}: a ring of ${look.ring[1]}px`);
    assert.notEqual(look.ring[2], look.paper);
    assert.notEqual(look.ground, look.paper, `${scheme}: the focused row has a ground of its own`);
  }
  await page.close();
});

test('on a phone\'s width the drawing comes just after the answer box', async () => {
  const page = await openpage(browser().context, server().url, '#in=' + encodeURIComponent('1 5 3\n3 4 2'));
  await page.setViewportSize({ width: 390, height: 844 });
  const [answer, drawing] = await Promise.all(
    [page.getByRole('textbox', { name: 'Answer' }), page.getByRole('img', { name: /The lists after step 2/ })].map(
      (locator) => locator.boundingBox(),
    ),
  );
  const gap = drawing.y - (answer.y + answer.height);
  assert.ok(gap >= 0 && gap < 120, `${gap}px between the answer box and the drawing`);
  await page.close();
});
