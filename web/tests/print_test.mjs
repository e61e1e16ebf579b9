// Printed for a class: the transcript, the lists, the step list and the open
// panel's code, marked line, sentence and drawing, each in full, none over
// another, and no control.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browsername, nativebeforewait, openpage, settled, typeline, usebrowser } from './support.mjs';

const { browser, server } = usebrowser();

// Listing polynomial one 30 times writes more than the console keeps on screen.
const lines = ['1 5 3', '1 4 2', '1 1 0', '3 2 2', '3 7 1', '5', ...Array(30).fill('2'), '3 1 4'];

test('the printed page gives every part in full, one after another, without controls', async () => {
  const page = await openpage(browser().context, server().url);
  await page.setViewportSize({ width: 720, height: 1000 });
  for (const line of lines) await typeline(page, line);
  // The panel open at a comparison of the walk in the last insertion.
  await page.getByRole('button', { name: 'Show how this step works' }).click();
  await page.locator('#how-position[data-kind]').waitFor({ state: 'attached' });
  const next = page.getByRole('button', { name: 'Next step' });
  while ((await page.locator('#how-position').getAttribute('data-kind')) !== 'compared') await next.click();
  const statement = await page.locator('#how-position').textContent();

  await page.emulateMedia({ media: 'print' });
  // Firefox driven over WebDriver BiDi does not emulate the print medium:
  // there the page's own print rules are put in force for every medium.
  const emulated = await page.evaluate(() => {
    if (matchMedia('print').matches) return true;
    for (const sheet of document.styleSheets) {
      for (const rule of [...sheet.cssRules]) {
        if (rule instanceof CSSMediaRule && rule.conditionText === 'print') {
          sheet.insertRule(`@media all { ${[...rule.cssRules].map((inner) => inner.cssText).join('\n')} }`, sheet.cssRules.length);
        }
      }
    }
    return false;
  });
  await page.evaluate(() => window.dispatchEvent(new Event('beforeprint')));
  const printed = await page.evaluate(() => {
    const visible = (element) => {
      const box = element.getBoundingClientRect();
      return getComputedStyle(element).display !== 'none' && getComputedStyle(element).visibility !== 'hidden' && box.width > 0 && box.height > 0;
    };
    const parts = {
      console: '#console',
      lists: '#lists',
      steps: '#steps',
      code: '#how-source',
      sentence: '#how-sentence',
      drawing: '#how-lists',
      statement: '#how-position',
    };
    const boxes = {};
    for (const [name, selector] of Object.entries(parts)) {
      const element = document.querySelector(selector);
      const box = element.getBoundingClientRect();
      boxes[name] = {
        shown: visible(element),
        top: box.top + scrollY,
        bottom: box.bottom + scrollY,
        left: box.left,
        right: box.right,
        // Nothing of it is cut off by a scrolling box of its own.
        whole: element.scrollHeight <= element.clientHeight + 1 || element.clientHeight === 0,
      };
    }
    return {
      boxes,
      width: document.documentElement.clientWidth,
      // The step rows are printed as their text.
      controls: [...document.querySelectorAll('button, input, select, textarea')]
        .filter((element) => visible(element) && !element.matches('#steps button[data-step]'))
        .map((element) => element.outerHTML.slice(0, 80)),
      rowsasbuttons: [...document.querySelectorAll('#steps button')].filter((row) => getComputedStyle(row).borderTopStyle !== 'none').length,
      transcript: document.getElementById('transcript').textContent,
      // What the program wrote, without the answers echoed.
      written: (() => {
        const copy = document.getElementById('transcript').cloneNode(true);
        for (const echo of copy.querySelectorAll('.echo')) echo.remove();
        return copy.textContent;
      })(),
      rows: document.querySelectorAll('#steps li').length,
      marked: visible(document.querySelector('#how-source li[aria-current="step"]')),
    };
  });
  assert.deepEqual(printed.controls, [], 'no control is printed');
  for (const [name, box] of Object.entries(printed.boxes)) {
    assert.ok(box.shown, `${name} is printed`);
    assert.ok(box.whole, `${name} is printed in full`);
    assert.ok(box.left >= 0 && box.right <= printed.width + 1, `${name} fits the paper's width: ${box.left} to ${box.right} of ${printed.width}`);
  }
  // One under another: no two parts share any of the page.
  const names = ['console', 'lists', 'steps', 'code', 'drawing', 'sentence'];
  for (const [at, one] of names.entries()) {
    for (const other of names.slice(at + 1)) {
      const [a, b] = [printed.boxes[one], printed.boxes[other]];
      const apart = a.bottom <= b.top + 1 || b.bottom <= a.top + 1 || a.right <= b.left + 1 || b.right <= a.left + 1;
      assert.ok(apart, `${one} and ${other} overlap`);
    }
  }
  assert.equal(printed.written, nativebeforewait(lines).toString(), 'the whole transcript');
  assert.ok(!printed.transcript.includes('earlier output is not shown'));
  assert.equal(printed.rows, lines.length + 1, 'every step');
  assert.equal(printed.rowsasbuttons, 0, 'the steps are printed as text, not buttons');
  assert.ok(printed.marked, 'the marked line');
  assert.equal(await page.locator('#how-position').textContent(), statement);

  assert.ok(emulated || browsername === 'firefox', 'Chromium prints with the print medium itself');
  // Back on screen, the console keeps its end again.
  await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
  await page.emulateMedia({ media: 'screen' });
  await settled(page);
  assert.match(await page.locator('#transcript').textContent(), /earlier output is not shown/);
  assert.deepEqual(page.errors.map(String), []);
  await page.close();
});
