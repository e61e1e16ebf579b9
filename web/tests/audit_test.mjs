// The page to assistive technology in every state a class meets: axe-core's
// audit over a table of states, in both colour schemes, at a desktop's and a
// phone's width; Escape out of the panel from any of its controls; the
// drawings scrolled by keyboard to their lists' ends; the marked line of
// code legible in both schemes.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';
import { openpage, settled, typeline, usebrowser } from './support.mjs';

const { browser, server } = usebrowser();
const axesource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const sum = ['1 5 3', '1 4 1', '3 2 3', '3 1 1', '5'];

// The panel open on the step shown, at its first comparison.
async function panelatcomparison(page) {
  await page.getByRole('button', { name: 'Show how this step works' }).click();
  await page.locator('#how-position[data-kind]').waitFor({ state: 'attached' });
  const next = page.getByRole('button', { name: 'Next step' });
  while ((await page.locator('#how-position').getAttribute('data-kind')) !== 'compared') await next.click();
}

// Each state: how to reach it from a fresh page.
const states = [
  ['fresh', async () => {}],
  ['after a sum', async (page) => {
    for (const line of sum) await typeline(page, line);
  }],
  ['the panel open at a comparison', async (page) => {
    for (const line of sum) await typeline(page, line);
    await panelatcomparison(page);
  }],
  ['Predict asking', async (page) => {
    for (const line of sum) await typeline(page, line);
    await page.getByRole('button', { name: 'Show how this step works' }).click();
    await page.locator('#how-position[data-kind]').waitFor({ state: 'attached' });
    await page.getByRole('switch', { name: 'Predict' }).check();
    // Predict asks at every condition the program tests: the first it meets.
    const question = page.getByRole('group', { name: /\?$/ });
    while (!(await question.isVisible())) await page.getByRole('button', { name: 'Next step' }).click();
  }],
  ['the dialog Start again', async (page) => {
    for (const line of sum) await typeline(page, line);
    await page.getByRole('button', { name: 'Start again' }).click();
    await page.getByRole('dialog').waitFor();
  }],
  ['the dialog Kept sessions', async (page) => {
    for (const line of sum) await typeline(page, line);
    await page.getByRole('button', { name: 'Kept sessions' }).click();
    await page.getByRole('dialog', { name: 'Sessions kept in this browser' }).waitFor();
  }],
];

describe('axe-core finds nothing', () => {
  for (const [name, reach] of states) {
    test(name, async () => {
      const page = await openpage(browser().context, server().url);
      await reach(page);
      // Run from the test's side, as the page's own policy admits no script
      // but its own.
      await page.evaluate(axesource);
      const found = [];
      for (const scheme of ['light', 'dark']) {
        for (const width of [1280, 390]) {
          await page.emulateMedia({ colorScheme: scheme });
          await page.setViewportSize({ width, height: 900 });
          const violations = await page.evaluate(async () => {
            const results = await globalThis.axe.run(document, { resultTypes: ['violations'] });
            return results.violations.map((violation) => `${violation.id} (${violation.impact}): ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`);
          });
          for (const violation of violations) found.push(`${scheme}, ${width}px: ${violation}`);
        }
      }
      assert.deepEqual(found, []);
      assert.deepEqual(page.errors.map(String), []);
      await page.close();
    });
  }
});

describe('the panel and the drawings by keyboard', () => {
  test('Escape closes the panel from any control in it, and the focus goes back to Show how', async () => {
    const page = await openpage(browser().context, server().url);
    for (const line of sum) await typeline(page, line);
    const panel = page.getByRole('region', { name: 'How it works' });
    const controls = [
      page.getByRole('button', { name: 'Next step' }),
      page.getByRole('button', { name: 'Play' }),
      page.getByRole('combobox', { name: 'Speed' }),
      page.getByRole('switch', { name: 'Predict' }),
      page.getByRole('slider', { name: 'Statement' }),
      page.locator('#how-source'),
      page.getByRole('region', { name: /The panel's drawing/ }),
    ];
    for (const control of controls) {
      await panelatcomparison(page);
      await control.focus();
      await page.keyboard.press('Escape');
      await panel.waitFor({ state: 'hidden' });
      assert.equal(await page.evaluate(() => document.activeElement.id), 'show-how', String(control));
    }
    await page.close();
  });

  test('both drawings scroll by keyboard to the end of their longest list', async () => {
    const page = await openpage(browser().context, server().url);
    await page.setViewportSize({ width: 1280, height: 900 });
    // Seven terms of wide coefficients: drawn whole, wider than the pane.
    for (let expo = 7; expo >= 1; expo--) await typeline(page, `1 ${expo}00000000 ${expo}`);
    await page.getByRole('button', { name: 'Show how this step works' }).click();
    await page.locator('#how-position[data-kind]').waitFor({ state: 'attached' });
    await page.getByRole('button', { name: 'To the end' }).click();
    await page.locator('#how-position', { hasText: /Statement (\d+) of \1$/ }).waitFor();
    for (const [pane, drawing] of [['The lists\' drawing', '#lists'], ['The panel\'s drawing', '#how-lists']]) {
      const group = page.getByRole('region', { name: new RegExp(pane) });
      const reach = () =>
        group.evaluate((box, selector) => {
          const nodes = [...box.querySelectorAll(`${selector} g.node rect`)];
          const last = nodes.reduce((right, node) => Math.max(right, node.getBoundingClientRect().right), 0);
          return { last, edge: box.getBoundingClientRect().right, wider: box.scrollWidth > box.clientWidth };
        }, drawing);
      const before = await reach();
      assert.ok(before.wider, `${pane} is wider than its pane, so that it has to scroll`);
      assert.ok(before.last > before.edge, `${pane}: the last node starts out of view`);
      await group.focus();
      for (let presses = 0; presses < 60 && (await reach()).last > (await reach()).edge; presses++) await page.keyboard.press('ArrowRight');
      const after = await reach();
      assert.ok(after.last <= after.edge, `${pane}: the last node is reached by keyboard`);
    }
    await page.close();
  });

  test('the marked line of code and its number read in both schemes', async () => {
    const page = await openpage(browser().context, server().url);
    for (const line of sum) await typeline(page, line);
    await panelatcomparison(page);
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      const colours = await page.evaluate(() => {
        const marked = document.querySelector('#how-source li[aria-current="step"]');
        return {
          text: getComputedStyle(marked).color,
          ground: getComputedStyle(marked).backgroundColor,
          number: getComputedStyle(marked, '::marker').color,
          page: getComputedStyle(document.body).backgroundColor,
        };
      });
      assert.ok(contrast(colours.text, colours.ground) >= 4.5, `${scheme}: the line, ${JSON.stringify(colours)}`);
      assert.ok(contrast(colours.number, colours.page) >= 4.5, `${scheme}: its number, ${JSON.stringify(colours)}`);
    }
    await page.close();
  });
});

// WCAG's contrast ratio of two CSS colours given as rgb(...).
function contrast(one, other) {
  const luminance = (colour) => {
    const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map((value) => {
      const channel = Number(value) / 255;
      return channel <= 0.03928 ? channel / 12.92 : ((channel + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(one), luminance(other)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}
