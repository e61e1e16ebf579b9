// The panel "How it works" at size, in one headless Chromium: a session that
// enters two polynomials of TERMS terms each (exponents falling, the two
// interleaved) and adds them is opened, and once the page stands at the sum,
// how long "Show how" takes until the panel shows the sum's first statement,
// and then "To the end" until it shows the last, each from the click until a
// frame shows it; medians over RUNS, the panel closed in between. The
// longest task a PerformanceObserver saw tells whether the page froze.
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

const lines = [];
for (let i = 0; i < terms; i++) lines.push('1', `${(i % 9) + 1} ${2 * (terms - i)}`);
for (let i = 0; i < terms; i++) lines.push('3', `${(i % 7) + 1} ${2 * (terms - i) + 1}`);
lines.push('5');
const file = join(mkdtempSync(join(tmpdir(), 'polyadd-bench-')), 'answers.txt');
writeFileSync(file, lines.map((line) => line + '\n').join(''));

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
try {
  const page = await watchedpage(browser, server.url);
  const began = Date.now();
  const [chooser] = await Promise.all([
    page.waitForEvent('filechooser'),
    page.getByRole('button', { name: 'Open answers' }).click(),
  ]);
  await chooser.setFiles(file);
  await page.locator('#step-position').filter({ hasText: `Step ${lines.length} of ${lines.length}` }).waitFor({ timeout: 900000 });
  await page.locator('#console[aria-busy="false"]').waitFor({ state: 'attached', timeout: 900000 });
  console.log(`opened the session of ${lines.length.toLocaleString('en')} steps in ${((Date.now() - began) / 1000).toFixed(1)} s`);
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
  console.log(`the sum of two ${terms.toLocaleString('en')}-term polynomials: ${total} statements`);
  console.log(`| Show how | To the end | both | longest task |`);
  console.log(`|---|---|---|---|`);
  const open = median(figures.open);
  const end = median(figures.end);
  console.log(`| ${open.toFixed(0)} ms | ${end.toFixed(0)} ms | ${(open + end).toFixed(0)} ms | ${longest.toFixed(0)} ms |`);
  console.log(`(each run: Show how ${figures.open.map((t) => t.toFixed(0)).join(', ')}; To the end ${figures.end.map((t) => t.toFixed(0)).join(', ')})`);
} finally {
  await browser.close();
  await server.close();
}
