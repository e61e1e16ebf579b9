// The page with long sessions, in one headless Chromium: for sessions of 12,
// 1,000 and 10,000 steps (lines that alternate "1" and a term, exponents
// falling, so polynomial one grows by a term every two steps), how long
// opening the session takes, and then, as medians over RUNS, Back one step
// and Forward one step at its end, a jump to step 1 and one typed answer;
// each time from the click until the frame that shows the result. The
// longest task a PerformanceObserver saw (over the whole session, opening
// included) tells whether the page froze.
// Usage: node bench/web-steps.mjs [RUNS] [SITE...]   (default 7, build-web/site)
// A site without "Open answers" (an earlier page) gets the session pasted.
import { writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { serve } from '../web/tests/support.mjs';
import { launchbrowser, watchedpage } from './webpage.mjs';

const runs = Number(process.argv[2] ?? 7);
const sites = process.argv.length > 3 ? process.argv.slice(3) : ['build-web/site'];
const sizes = (process.env.POLYADD_BENCH_SIZES ?? '12,1000,10000').split(',').map(Number);
const scratch = mkdtempSync(join(tmpdir(), 'polyadd-bench-'));

function session(steps) {
  const lines = [];
  for (let index = 0; lines.length < steps; index++) {
    lines.push('1');
    if (lines.length < steps) lines.push(`${(index % 9) + 1} ${steps - index}`);
  }
  return lines;
}

// Does `act` in the page (a function of `argument`) and resolves to the
// milliseconds from then until the page shows `position` with nothing left
// to do, and has drawn a frame of it. With `act` null, the time starts at the
// next change event (a file chosen) instead.
function timed(page, position, act, argument) {
  return page.evaluate(
    ([position, act, argument]) =>
      new Promise((done) => {
        const ready = () =>
          document.getElementById('step-position').textContent === position &&
          document.getElementById('console').getAttribute('aria-busy') === 'false';
        let start = performance.now();
        const finish = () => requestAnimationFrame(() => done(performance.now() - start));
        const observer = new MutationObserver(() => {
          if (!ready()) return;
          observer.disconnect();
          finish();
        });
        observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
        if (act === null) {
          document.addEventListener('change', () => (start = performance.now()), { capture: true, once: true });
        } else {
          new Function('argument', act)(argument);
        }
      }),
    [position, act === null ? null : `(${act})(argument)`, argument],
  );
}

function timedclick(name) {
  return (argument) => {
    const wanted = argument;
    const button = [...document.querySelectorAll('button')].find(
      (candidate) => (candidate.getAttribute('aria-label') ?? candidate.textContent) === wanted,
    );
    button.click();
  };
}

// Scrolls the step list to `step`'s row (a list that draws only the rows in
// view may not have it yet).
async function showrow(page, step) {
  await page.evaluate((step) => {
    const steps = document.getElementById('steps');
    const row = steps.firstElementChild;
    const height = row ? row.getBoundingClientRect().height : 32;
    steps.scrollTop = step * height - steps.clientHeight / 2;
  }, step);
  await page.waitForTimeout(50);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const browser = await launchbrowser();
const table = [];
try {
  for (const site of sites) {
    const server = await serve(resolve(site));
    for (const steps of sizes) {
      const context = await browser.newContext();
      const page = await watchedpage(context, server.url);
      // Loading the page is not what is measured here (bench/web is).
      await page.evaluate(() => {
        window.longest = 0;
      });
      const lines = session(steps);
      const last = `Step ${steps} of ${steps}`;
      let open;
      if ((await page.getByRole('button', { name: 'Open answers' }).count()) > 0) {
        const file = join(scratch, `answers-${steps}.txt`);
        writeFileSync(file, lines.map((line) => line + '\n').join(''));
        const [chooser] = await Promise.all([
          page.waitForEvent('filechooser'),
          page.getByRole('button', { name: 'Open answers' }).click(),
        ]);
        const opened = timed(page, last, null);
        await page.waitForTimeout(50);
        await chooser.setFiles(file);
        open = await opened;
      } else {
        open = await timed(
          page,
          last,
          (text) => {
            const data = new DataTransfer();
            data.setData('text/plain', text + '\n');
            document.getElementById('answer').dispatchEvent(
              new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
            );
          },
          lines.join('\n'),
        );
      }
      await page.waitForTimeout(steps >= 1000 ? 3000 : 300); // what the page does when idle
      // Pauses between moves, as a user's clicks have.
      const pause = () => page.waitForTimeout(150);
      const figures = { back: [], forward: [], first: [], typed: [] };
      // After the first typed answer the session has one step more, the
      // answer, which each later one replaces.
      let total = steps;
      for (let run = 0; run < runs; run++) {
        figures.back.push(await timed(page, `Step ${steps - 1} of ${total}`, timedclick(), 'Back one step'));
        await pause();
        figures.forward.push(await timed(page, `Step ${steps} of ${total}`, timedclick(), 'Forward one step'));
        await pause();
        await showrow(page, 1);
        figures.first.push(
          await timed(page, `Step 1 of ${total}`, timedclick(), 'Step 1: 1'),
        );
        await showrow(page, steps);
        await timed(page, `Step ${steps} of ${total}`, timedclick(), `Step ${steps}: ${lines[steps - 1]}`);
        await page.waitForTimeout(steps >= 1000 ? 1500 : 100);
        await pause();
        figures.typed.push(
          await timed(page, `Step ${steps + 1} of ${steps + 1}`, () => {
            document.getElementById('answer').value = '1';
            document.getElementById('answer-form').requestSubmit();
          }),
        );
        total = steps + 1;
        await timed(page, `Step ${steps} of ${total}`, timedclick(), 'Back one step');
        await page.waitForTimeout(steps >= 1000 ? 1500 : 100);
      }
      const longest = await page.evaluate(() => window.longest);
      const row = {
        site,
        steps,
        open: open.toFixed(0),
        back: median(figures.back).toFixed(1),
        forward: median(figures.forward).toFixed(1),
        first: median(figures.first).toFixed(1),
        typed: median(figures.typed).toFixed(1),
        longesttask: longest.toFixed(0),
      };
      table.push(row);
      console.log(JSON.stringify(row));
      await context.close();
    }
    await server.close();
  }
} finally {
  await browser.close();
}
console.log('\n| site | steps | open | Back | Forward | to step 1 | typed answer | longest task |');
console.log('|---|---|---|---|---|---|---|---|');
for (const row of table) {
  console.log(
    `| ${row.site} | ${row.steps.toLocaleString('en')} | ${row.open} ms | ${row.back} ms | ${row.forward} ms | ` +
      `${row.first} ms | ${row.typed} ms | ${row.longesttask} ms |`,
  );
}
