// Time from navigation until the menu is on screen, in headless Chromium,
// each run in a fresh browser context (nothing cached), over the site served
// on 127.0.0.1. Prints the median and the spread, in milliseconds.
import { chromium, chromiumpath, serve } from '../web/tests/support.mjs';

const runs = Number(process.argv[2] ?? 9);
const server = await serve();
const browser = await chromium.launch({
  executablePath: chromiumpath,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const times = [];
try {
  for (let run = 0; run < runs; run++) {
    const context = await browser.newContext();
    const page = await context.newPage();
    // The moment the prompt is in the console, then the frame that shows it.
    await page.addInitScript(() => {
      new MutationObserver((changes, observer) => {
        const transcript = document.getElementById('transcript');
        if (transcript && transcript.textContent.endsWith('Enter Your Choice : ')) {
          observer.disconnect();
          requestAnimationFrame(() => {
            window.menushown = performance.now();
          });
        }
      }).observe(document, { childList: true, subtree: true, characterData: true });
    });
    await page.goto(server.url);
    await page.waitForFunction(() => window.menushown !== undefined);
    times.push(await page.evaluate(() => window.menushown));
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
console.log(
  `menu on screen after navigation: median ${median.toFixed(0)} ms ` +
    `(min ${times[0].toFixed(0)}, max ${times[times.length - 1].toFixed(0)}, ${runs} runs; target 500 ms)`,
);
