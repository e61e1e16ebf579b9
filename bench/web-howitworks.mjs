// The panel "How it works" at size, in one headless Chromium, on two
// sessions: one that enters two polynomials of TERMS terms each (exponents
// falling, the two interleaved) and adds them, and one that enters TERMS
// terms with exponents rising (each goes in front of the head) and then a
// term whose place is behind the last, a walk of the whole list. Once the
// page stands at the last step, how long "Show how" takes until the panel
// shows the action's first statement, and then "To the end" until it shows
// the last, each from the click until a frame shows it; medians over RUNS,
// the panel closed in between. The longest task a PerformanceObserver saw
// tells whether the page froze.
// Usage: node bench/web-howitworks.mjs [RUNS] [TERMS] [SITE]   (default 5,
// 100000, build-web/site)
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { serve } from '../web/tests/support.mjs';
import { launchbrowser, watchedpage } from './webpage.mjs';

const runs = Number(process.argv[2] ?? 5);
const terms = Number(process.argv[3] ?? 100000);
const site = resolve(process.argv[4] ?? 'build-web/site');
const scratch = mkdtempSync(join(tmpdir(), 'polyadd-bench-'));

const sum = [];
for (let i = 0; i < terms; i++) sum.push('1', `${(i % 9) + 1} ${2 * (terms - i)}`);
for (let i = 0; i < terms; i++) sum.push('3', `${(i % 7) + 1} ${2 * (terms - i) + 1}`);
sum.push('5');
const insertion = [];
for (let i = 1; i <= terms; i++) insertion.push('1', `${(i % 9) + 1} ${i}`);
insertion.push('1', '5 0');
const sessions = [
  [`the sum of two ${terms.toLocaleString('en')}-term polynomials`, sum],
  [`a term entered behind the last of ${terms.toLocaleString('en')}`, insertion],
];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Clicks the button named `name` and resolves to the milliseconds until the
// panel's position reads as `wanted` (a RegExp) and a frame has shown it.
function timedclick(page, name, wanted) {
  return page.evaluate(
    ([name, source]) =>
      new Promise((done) => {
        const wanted = new RegExp(source);
        const position = document.getElementById('how-position');
        const start = performance.now();
        const finish = () => requestAnimationFrame(() => done(performance.now() - start));
        const observer = new MutationObserver(() => {
          if (!wanted.test(position.textContent)) return;
          observer.disconnect();
          finish();
        });
        observer.observe(position, { subtree: true, childList: true, characterData: true });
        [...document.querySelectorAll('button')].find((button) => button.getAttribute('aria-label') === name || button.textContent === name).click();
      }),
    [name, wanted.source],
  );
}

const browser = await launchbrowser();
const server = await serve(site);
const table = [];
try {
  for (const [name, lines] of sessions) {
    const page = await watchedpage(browser, server.url);
    const file = join(scratch, 'answers.txt');
    writeFileSync(file, lines.map((line) => line + '\n').join(''));
    const began = Date.now();
    const [chooser] = await Promise.all([
      page.waitForEvent('filechooser'),
      page.getByRole('button', { name: 'Open answers' }).click(),
    ]);
    await chooser.setFiles(file);
    await page.locator('#step-position').filter({ hasText: `Step ${lines.length} of ${lines.length}` }).waitFor({ timeout: 900000 });
    await page.locator('#console[aria-busy="false"]').waitFor({ state: 'attached', timeout: 900000 });
    console.log(`${name}: opened the session of ${lines.length.toLocaleString('en')} steps in ${((Date.now() - began) / 1000).toFixed(1)} s`);
    await page.evaluate(() => {
      window.longest = 0;
    });
    const figures = { open: [], end: [] };
    let total = null;
    for (let run = 0; run < runs; run++) {
      figures.open.push(await timedclick(page, 'Show how this step works', /^Statement 0 of /));
      figures.end.push(await timedclick(page, 'To the end', /^Statement ([\d,]+) of \1$/));
      total = (await page.locator('#how-position').textContent()).split(' of ')[1];
      await page.getByRole('button', { name: 'Close' }).click();
      await page.waitForTimeout(300);
    }
    const longest = await page.evaluate(() => window.longest);
    console.log(`  each run: Show how ${figures.open.map((t) => t.toFixed(0)).join(', ')} ms; To the end ${figures.end.map((t) => t.toFixed(0)).join(', ')} ms`);
    table.push({ name, total, open: median(figures.open), end: median(figures.end), longest });
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
console.log('\n| action | statements | Show how | To the end | both | longest task |');
console.log('|---|---|---|---|---|---|');
for (const row of table) {
  console.log(
    `| ${row.name} | ${row.total} | ${row.open.toFixed(0)} ms | ${row.end.toFixed(0)} ms | ${(row.open + row.end).toFixed(0)} ms | ${row.longest.toFixed(0)} ms |`,
  );
}
