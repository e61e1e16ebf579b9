// What the page's benches share: headless Chromium as the browser tests start
// it, and a page that keeps the longest task a PerformanceObserver sees
// (window.longest), opened on the site and waiting until the menu is shown.
import { chromium, chromiumpath } from '../web/tests/support.mjs';

export function launchbrowser() {
  return chromium.launch({
    executablePath: chromiumpath,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// `opener` is a browser or a context.
export async function watchedpage(opener, url) {
  const page = await opener.newPage();
  await page.addInitScript(() => {
    window.longest = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.longest = Math.max(window.longest, entry.duration);
    }).observe({ type: 'longtask', buffered: true });
  });
  await page.goto(url);
  await page.locator('#console[aria-busy="false"]').waitFor({ state: 'attached', timeout: 60000 });
  return page;
}
