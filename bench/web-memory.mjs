// The page's memory, as the system counts it: the proportional set size
// (Pss in /proc/PID/smaps_rollup) of the process that holds the page, the
// renderer in Chromium and the content process in Firefox ESR, each after a
// forced garbage collection where the browser offers one (Chromium's gc(),
// with --expose-gc; Firefox gives a page none, so there it is measured after
// a pause). Per browser and site, as medians over RUNS browsers started
// afresh:
//   fresh     a new page with a 4-step session
//   opening   a 10,000-step session just opened (Open answers)
//   kept      the same after 30 s idle, with the runs kept at earlier steps
//   show how  the same after one Show how at its last step
// Usage: node bench/web-memory.mjs [RUNS] [BROWSERS] [SITE...]
//   (default 3, chromium,firefox, build-web/site)
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium, chromiumpath, firefox, firefoxpath, serve } from '../web/tests/support.mjs';

const runs = Number(process.argv[2] ?? 3);
const browsers = (process.argv[3] ?? 'chromium,firefox').split(',');
const sites = process.argv.length > 4 ? process.argv.slice(4) : ['build-web/site'];
const steps = 10000;
const idle = Number(process.env.POLYADD_BENCH_IDLE ?? 30000);
const scratch = mkdtempSync(join(tmpdir(), 'polyadd-memory-'));

function session(count) {
  const lines = [];
  for (let index = 0; lines.length < count; index++) {
    lines.push('1');
    if (lines.length < count) lines.push(`${(index % 9) + 1} ${count - index}`);
  }
  return lines;
}
const answers = join(scratch, 'answers.txt');
writeFileSync(answers, session(steps).map((line) => line + '\n').join(''));

// Every process and its parent, from /proc.
function processes() {
  const all = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      // Chromium writes its arguments back as one string: read them as one.
      const command = readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0').join(' ').trim();
      all.push({ pid: Number(name), parent, command });
    } catch {
      // gone meanwhile
    }
  }
  return all;
}

const pss = (pid) => Number(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m)[1]) / 1024;

// The largest page process of the browser whose profile is `profile`: the
// one that holds the page with the session.
function pageprocess(profile, kind) {
  const all = processes();
  // The browser: the topmost process that names the profile.
  const named = all.filter((one) => one.command.includes(profile));
  const family = new Set(named.filter((one) => !named.some((other) => other.pid === one.parent)).map((one) => one.pid));
  for (let grown = true; grown; ) {
    grown = false;
    for (const one of all) if (family.has(one.parent) && !family.has(one.pid)) family.add(one.pid) && (grown = true);
  }
  const pages = all.filter(
    (one) => family.has(one.pid) && (kind === 'chromium' ? / --type=renderer /.test(one.command) : / -contentproc /.test(one.command) && / tab$/.test(one.command)),
  );
  if (pages.length === 0) throw new Error(`no page process of ${kind} found`);
  return pages.map((one) => ({ pid: one.pid, pss: pss(one.pid) })).sort((a, b) => b.pss - a.pss)[0];
}

async function launch(kind, profile) {
  if (kind === 'chromium') {
    return chromium.launchPersistentContext(profile, {
      executablePath: chromiumpath,
      headless: true,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--js-flags=--expose-gc'],
    });
  }
  return firefox.launchPersistentContext(profile, { channel: 'moz-firefox', executablePath: firefoxpath, headless: true });
}

async function measure(page, kind, profile) {
  if (kind === 'chromium') {
    for (let times = 0; times < 3; times++) await page.evaluate(() => globalThis.gc());
  }
  await page.waitForTimeout(2000);
  return pageprocess(profile, kind).pss;
}

const settled = (page) => page.locator('#console[aria-busy="false"]').waitFor({ state: 'attached', timeout: 600000 });

async function once(kind, url) {
  const figures = {};
  for (const phase of ['fresh', 'long']) {
    const profile = mkdtempSync(join(tmpdir(), `polyadd-memory-${kind}-`));
    const context = await launch(kind, profile);
    try {
      const page = context.pages()[0] ?? (await context.newPage());
      if (phase === 'fresh') {
        await page.goto(url + '#in=' + encodeURIComponent('1 5 3\n3 4 2\n5\n2'));
        await settled(page);
        await page.locator('#step-position', { hasText: 'Step 4 of 4' }).waitFor();
        figures.fresh = await measure(page, kind, profile);
        continue;
      }
      await page.goto(url);
      await settled(page);
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.getByRole('button', { name: 'Open answers' }).click()]);
      await chooser.setFiles(answers);
      await page.locator('#step-position', { hasText: `Step ${steps} of ${steps}` }).waitFor({ timeout: 600000 });
      await settled(page);
      figures.opening = await measure(page, kind, profile);
      await page.waitForTimeout(idle);
      figures.kept = await measure(page, kind, profile);
      await page.getByRole('button', { name: 'Show how this step works' }).click();
      await page.locator('#how-position[data-kind]').waitFor({ state: 'attached', timeout: 600000 });
      figures.showhow = await measure(page, kind, profile);
    } finally {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    }
  }
  return figures;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const rows = [];
for (const site of sites) {
  const server = await serve(resolve(site));
  for (const kind of browsers) {
    const all = [];
    for (let run = 0; run < runs; run++) {
      const figures = await once(kind, server.url);
      console.log(JSON.stringify({ site, kind, run, ...figures }));
      all.push(figures);
    }
    const row = { site, kind };
    for (const key of ['fresh', 'opening', 'kept', 'showhow']) row[key] = median(all.map((figures) => figures[key]));
    rows.push(row);
  }
  await server.close();
}
rmSync(scratch, { recursive: true, force: true });
console.log('\n| site | browser | fresh, 4 steps | 10,000 steps opened | after 30 s idle | after Show how | Show how less fresh |');
console.log('|---|---|---|---|---|---|---|');
const mb = (value) => `${value.toFixed(0)} MB`;
for (const row of rows) {
  console.log(`| ${row.site} | ${row.kind} | ${mb(row.fresh)} | ${mb(row.opening)} | ${mb(row.kept)} | ${mb(row.showhow)} | ${mb(row.showhow - row.fresh)} |`);
}
