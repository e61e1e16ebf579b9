// The panel "How it works": an action of the timeline played again from the
// program's own steps. For a table of actions, the panel must show as many
// tests of a condition as the code makes for those lists, mark only lines of
// polynomial.cpp that hold the statement reported, and end on the lists the
// timeline shows after the action.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { describe, test } from 'node:test';
import { copiedlink, drawnlists, openpage, settled, usebrowser, typeline } from './support.mjs';

const { browser, server } = usebrowser();
const source = readFileSync(new URL('../../src/polynomial.cpp', import.meta.url), 'utf8').split('\n');
// Each function of polynomial.cpp with its first and last line.
const functions = ['insertnode', 'traverse', 'polyadd'].map((name) => {
  const first = source.findIndex((line) => new RegExp(`^\\S.*\\b${name}\\(`).test(line)) + 1;
  const last = source.findIndex((line, index) => index >= first && line === '}') + 1;
  return [name, first, last];
});

// The statement each kind of step reports, as it reads in the source.
const statement = {
  compared: () => /\b(if|while) \(|\bfor \(/,
  moved: (names) => new RegExp(`\\b${names} = `),
  allocated: () => /store->make\(|new \(std::nothrow\)/,
  nomemory: () => /OVERFLOW/,
  linked: () => /->next = /,
  placed: () => /\*from = /,
  added: () => /= insertnode\(/,
  listed: () => /listing\.writeterm\(|EMPTY POLYNOMAIL/,
  calling: () => /= insertnode\(/,
  called: () => /^(node\* insertnode|void traverse|node\* polyadd)\(/,
  returned: () => /\breturn /,
};

// `comparisons` counted by hand from the code, each part of an && or || that
// is tested counting once. insertnode tests term for null, head for null and,
// unless it is, the head's exponent; then for each step of the walk,
// at->next for null and, unless it is, its exponent; then from for null.
// polyadd tests each operand for none, a and b for null at each turn of its
// merge, then == and, unless it holds, >; then each leftover loop's operand
// at each turn. traverse tests head for null, then term at each turn.
const actions = [
  { name: 'a term into an empty list', lines: ['1 5 3'], comparisons: 3 },
  { name: 'a term above the head', lines: ['1 5 3', '1 2 4'], comparisons: 4 },
  // From the head (the caller's last place): 3 < 3 fails; 1x^1 follows, 1 > 3 fails.
  { name: 'a term among equal exponents', lines: ['1 5 3', '1 1 1', '1 4 3'], comparisons: 6 },
  // 3 < 0 fails at the head, 4x^2 follows and 2 > 0 holds, and 4x^2 has no next.
  { name: 'a term at the end', lines: ['1 5 3', '1 4 2', '1 1 0'], comparisons: 7 },
  // From the caller's last place, 5x^3: 4x^1 follows, 1 > 2 fails.
  { name: 'a term in the middle', lines: ['1 5 3', '1 4 1', '1 7 2'], comparisons: 6 },
  // polyadd: 13 (two operands; a turn of 4 where b's 7x^4 goes in; a turn of
  // 2 that b's null ends; a's loop three turns and its end; b's loop its
  // end). insertnode: 3 into the empty sum, 5 behind the head, 7 each one
  // step on. traverse: 6 over the four terms.
  { name: 'a sum with a leftover in polynomial one', lines: ['1 5 3', '1 4 2', '1 3 1', '3 7 4', '5'], comparisons: 41 },
  // polyadd: 12 (two operands; a turn of 4 where a's 5x^6 goes in; a's null
  // ends the next at once; a's loop its end; b's loop three turns and its
  // end). insertnode and traverse as above: 22 and 6.
  { name: 'a sum with a leftover in polynomial two', lines: ['1 5 6', '3 7 4', '3 4 2', '3 3 1', '5'], comparisons: 40 },
  // polyadd: 17 (two operands; turns of 4, 4 and 3 tests; a null ends the
  // merge; a's loop none, b's loop one turn and its end). insertnode: 3 into
  // the empty sum, 5 for 4x^2 behind the head, 7 each for 0x^1 and 1x^0 one
  // step on. traverse: 6 over the sum's four terms.
  { name: 'a sum of interleaved, equal and cancelling terms', lines: ['1 5 3', '1 2 1', '3 4 2', '3 -2 1', '3 1 0', '5'], comparisons: 45 },
  // polyadd finds the second operand empty and returns the first, which
  // traverse lists: head, one term, the end.
  { name: 'a sum with an empty operand', lines: ['1 5 3', '5'], comparisons: 5, shared: true },
  { name: 'a listing', lines: ['1 5 3', '1 4 1', '2'], comparisons: 4 },
];

// Every statement of the panel, from the first to the last, by "Next step".
async function walk(page) {
  const next = page.getByRole('button', { name: 'Next step' });
  const seen = [];
  for (;;) {
    seen.push(
      await page.evaluate(() => {
        const position = document.getElementById('how-position');
        const marked = document.querySelector('#how-source li[aria-current="step"]');
        return {
          kind: position.dataset.kind,
          names: position.dataset.names,
          line: marked ? marked.value : null,
          text: marked ? marked.textContent : null,
          sentence: document.getElementById('how-sentence').textContent,
          // The call stack, the function running first.
          stack: [...document.querySelectorAll('#how-stack li')].map((item) => item.querySelector('code')?.textContent ?? item.textContent),
        };
      }),
    );
    if (await next.isDisabled()) return seen;
    await next.click();
  }
}

// The panel's lists as drawn, per list, as terms.
function panellists(page) {
  return page.evaluate(() => {
    const lanes = {};
    for (const lane of document.querySelectorAll('#how-lists g.lane')) {
      lanes[lane.dataset.list] = [...lane.querySelectorAll('g.node')].map(
        (box) => `${box.querySelector('text.coeff').textContent}x^${box.querySelector('text.expo').textContent}`,
      );
    }
    return lanes;
  });
}

describe('how it works', () => {
  for (const action of actions) {
    test(`the panel follows the program through ${action.name}`, async () => {
      const page = await openpage(browser().context, server().url);
      for (const line of action.lines) await typeline(page, line);
      const step = action.lines.length;
      const timeline = await drawnlists(page);
      const show = page.getByRole('button', { name: `Show how step ${step} works` });
      await show.click();
      const panel = page.getByRole('region', { name: 'How it works' });
      await panel.getByRole('button', { name: 'Next step' }).waitFor();
      await page.locator('#how-position[data-kind]').waitFor({ state: 'attached' });
      const seen = await walk(page);
      assert.equal(seen[0].kind, '', 'the first statement is the call, before any step');
      // Every action here joins at most one term: the program had memory to follow them.
      assert.doesNotMatch(await page.locator('#how-title').textContent(), /no memory/);
      assert.equal(seen.filter((state) => state.kind === 'compared').length, action.comparisons);
      for (const state of seen.slice(1)) {
        assert.ok(state.line, `a line is marked for ${state.kind}`);
        assert.equal(state.text, source[state.line - 1], `line ${state.line} is polynomial.cpp's`);
        assert.match(state.text, statement[state.kind](state.names), `line ${state.line} reports ${state.kind}`);
        assert.notEqual(state.sentence, '');
        // The function running is the one whose line is marked, above its callers.
        const running = functions.find(([, first, last]) => state.line >= first && state.line <= last)[0];
        assert.equal(state.stack[0], running, `the call stack at line ${state.line}`);
        assert.match(state.stack.at(-1), /^the menu: /);
      }
      assert.deepEqual(seen[0].stack.length, 1, 'before the action, only the menu');
      const drawn = await panellists(page);
      for (const key of ['one', 'two', ...(action.shared ? [] : ['sum'])]) {
        assert.deepEqual(drawn[key], timeline[key].boxes.map((box) => `${box.coeff}x^${box.expo}`), `list ${key}`);
      }
      assert.equal(drawn.loose, undefined, 'no node is left unlinked');
      await panel.getByRole('button', { name: 'Close' }).click();
      assert.ok(await panel.isHidden());
      assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), `Show how step ${step} works`);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

// `3 4 2 4` answers two actions: a term entered into polynomial two, then
// polynomial two listed. Each has its Show how, played from its own state.
describe('a line of two actions', () => {
  test('each action of the line is shown on its own, from its own state', async () => {
    const page = await openpage(browser().context, server().url);
    for (const line of ['1 5 3', '3 4 2 4']) await typeline(page, line);
    const panel = page.getByRole('region', { name: 'How it works' });
    const next = panel.getByRole('button', { name: 'Next step' });
    const open = async (name) => {
      await page.getByRole('button', { name: `Show how step 2 works: ${name}` }).click();
      await page.locator('#how-position[data-kind]').waitFor({ state: 'attached' });
      const states = [];
      for (;;) {
        states.push({ kind: await page.locator('#how-position').getAttribute('data-kind'), lists: await panellists(page) });
        if (await next.isDisabled()) return states;
        await next.click();
      }
    };
    const entered = await open('the term entered');
    assert.match(await page.locator('#how-title').textContent(), /^Step 2: a term entered/);
    assert.ok(!entered.some((state) => state.kind === 'listed'), 'no step of the listing');
    assert.deepEqual(entered[0].lists.two, [], 'polynomial two is empty before');
    assert.deepEqual(entered.at(-1).lists.two, ['4x^2']);
    assert.equal(entered.at(-1).lists.loose, undefined);
    await panel.getByRole('button', { name: 'Close' }).click();

    const listed = await open('the listing');
    assert.match(await page.locator('#how-title').textContent(), /^Step 2, action 2: a listing/);
    assert.ok(!listed.some((state) => state.kind === 'allocated'), 'no step of the insertion');
    assert.ok(listed.some((state) => state.kind === 'listed'));
    for (const state of listed) {
      assert.deepEqual(state.lists.two, ['4x^2'], 'in the list from the start');
      assert.equal(state.lists.loose, undefined, 'and never apart');
    }
    await panel.getByRole('button', { name: 'Close' }).click();
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("the controls offer each action too, and a link from the panel reopens the action it shows", async () => {
    const { decodelink } = await import('../link.js');
    const lines = ['1 5 3', '3 4 2 4'];
    const page = await openpage(browser().context, server().url);
    for (const line of lines) await typeline(page, line);
    await page.getByRole('button', { name: 'Show how this step works: the term entered' }).waitFor();
    await page.getByRole('button', { name: 'Show how this step works: the listing' }).click();
    await page.locator('#how-position[data-kind]').waitFor({ state: 'attached' });
    assert.match(await page.locator('#how-title').textContent(), /^Step 2, action 2: a listing/);
    const panel = page.getByRole('region', { name: 'How it works' });
    await panel.getByRole('button', { name: 'Next step' }).click();
    await page.locator('#how-position', { hasText: /^Statement 1 of / }).waitFor();
    const link = await copiedlink(page);
    assert.deepEqual(await decodelink(new URL(link).hash), { lines, ended: false, step: 2, how: 1, action: 2 });
    assert.match(await page.getByRole('status').textContent(), /at statement 1 of action 2 in How it works/);

    const again = await openpage(browser().context, server().url, new URL(link).hash);
    await again.locator('#how-position[data-kind]').waitFor({ state: 'attached' });
    assert.match(await again.locator('#how-title').textContent(), /^Step 2, action 2: a listing/);
    assert.match(await again.locator('#how-position').textContent(), /^Statement 1 of /);
    // A link naming an action the line does not have says so.
    const none = await openpage(browser().context, server().url, new URL(link).hash.replace('action=2', 'action=3'));
    await none.getByRole('status').filter({ hasText: /names action 3 of step 2, whose line answers 2 actions/ }).waitFor();
    assert.deepEqual([...page.errors, ...again.errors, ...none.errors], []);
    for (const opened of [page, again, none]) await opened.close();
  });
});

// With Predict on, the panel asks at each comparison that decides the way,
// then shows the program's step and whether the guess was right. The
// guesses are given in the order the questions come; `right` says which
// should score, from the code's way for those lists.
const predictions = [
  {
    name: 'an insertion at the end',
    lines: ['1 5 3', '1 4 2', '1 1 0'],
    // A node is made; the list has terms; 3 < 0 fails: behind the head, by a
    // click on the gap behind it; 4x^2 follows 5x^3, by a click on it; 2 > 0
    // holds: the cursor moves on, guessed as stopping by a click on the gap
    // behind `at`; then 4x^2 has no next: the walk stops at the last term.
    guesses: [
      ['Made', true],
      ['Has terms', true],
      ['Behind the head', true, 'gap'],
      ['A term follows', true, 'node'],
      ['Stops here', false, 'gap'],
      ['Stops at the last term', true, 'gap'],
    ],
  },
  {
    name: 'a sum',
    lines: ['1 5 3', '1 2 1', '3 4 2', '3 -2 1', '5'],
    // Neither operand is empty and both have a term; 5x^3 against 4x^2:
    // not equal, guessed equal; a's, by a click on a's node.
    guesses: [
      ['Has terms', true],
      ['Has terms', true],
      ['A term left', true],
      ['A term left', true],
      ['Equal', false],
      ["a's term", true, 'node'],
    ],
  },
];

describe('predict, then see', () => {
  for (const { name, lines, guesses } of predictions) {
    test(`a right and a wrong guess are scored for ${name}`, async () => {
      const page = await openpage(browser().context, server().url);
      for (const line of lines) await typeline(page, line);
      await page.getByRole('button', { name: `Show how step ${lines.length} works` }).click();
      const panel = page.getByRole('region', { name: 'How it works' });
      await page.locator('#how-position[data-kind]').waitFor({ state: 'attached' });
      await panel.getByRole('switch', { name: 'Predict' }).check();
      const next = panel.getByRole('button', { name: 'Next step' });
      const question = panel.getByRole('group');
      for (const [guess, right, drawing] of guesses) {
        while (!(await question.isVisible())) {
          assert.ok(!(await next.isDisabled()), `asked about ${guess} before the end`);
          await next.click();
        }
        const kind = await page.locator('#how-position').getAttribute('data-kind');
        if (drawing) {
          // The drawing offers the same answer where it belongs.
          const target = page.locator(`#how-lists [data-choice="${guess}"]`);
          assert.equal(await target.evaluate((element) => (element.matches('g.node') ? 'node' : 'gap')), drawing);
          await target.click();
        } else {
          await question.getByRole('button', { name: guess, exact: true }).click();
        }
        assert.ok(await question.isHidden());
        assert.equal(await page.locator('#how-position').getAttribute('data-kind'), 'compared', `after ${kind}`);
        const sentence = await page.locator('#how-sentence').textContent();
        assert.ok(sentence.startsWith(right ? 'Right' : 'Not this time'), sentence);
        // The README's picture of the panel, at a comparison of the sum.
        if (process.env.POLYADD_SCREENSHOT && name === 'a sum' && right) {
          await panel.screenshot({ path: join(dirname(process.env.POLYADD_SCREENSHOT), 'howitworks.png') });
        }
      }
      const tally = `Predictions: ${guesses.filter(([, right]) => right).length} right of ${guesses.length}`;
      assert.equal(await page.locator('#how-tally').textContent(), tally);
      // Back over the questions and on again: the first is asked again, and
      // the tally keeps the first answer to it.
      await page.keyboard.press('Home');
      while (!(await question.isVisible())) await next.click();
      await question.getByRole('button', { name: guesses[0][0] === 'Made' ? 'Out of memory' : 'Empty', exact: true }).click();
      assert.equal(await page.locator('#how-tally').textContent(), tally);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

// A picture of the drawing shown: the timeline's, or the panel's while it is
// open, as an SVG that carries its own styles and as a PNG painted from it.
describe('save picture', () => {
  test('the drawing shown is saved as a self-contained SVG and as a PNG of it', async () => {
    const page = await openpage(browser().context, server().url);
    for (const line of ['1 5 3', '1 4 1', '1 7 2']) await typeline(page, line);
    const save = async (name) => {
      const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name }).click()]);
      return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
    };
    const svg = await save('Save picture as SVG');
    assert.equal(svg.name, 'polyadd-step-3.svg');
    const text = svg.bytes.toString('utf8');
    assert.match(text, /^<svg[^>]*xmlns="http:\/\/www.w3.org\/2000\/svg"/);
    assert.match(text, /<style>[^<]*svg rect \{[^}]*stroke: #/);
    assert.doesNotMatch(text, /var\(--/);
    for (const expo of ['3', '2', '1']) assert.match(text, new RegExp(`class="expo"[^>]*>${expo}<`));
    const png = await save('Save picture as PNG');
    assert.equal(png.name, 'polyadd-step-3.png');
    assert.deepEqual([...png.bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    const width = Number(text.match(/ width="(\d+)"/)[1]);
    assert.equal(png.bytes.readUInt32BE(16), 2 * width);

    // In the panel, at the walk's comparison: its pointer `at` is in the picture.
    await page.getByRole('button', { name: 'Show how step 3 works' }).click();
    await page.locator('#how-position[data-kind]').waitFor({ state: 'attached' });
    const next = page.getByRole('button', { name: 'Next step' });
    while ((await page.locator('#how-position').getAttribute('data-names')) !== 'at') await next.click();
    const panelsvg = await save('Save picture as SVG');
    assert.match(panelsvg.name, /^polyadd-step-3-statement-\d+\.svg$/);
    const panelpicture = panelsvg.bytes.toString('utf8');
    assert.match(panelpicture, /class="pointername"[^>]*>([^<]*, )?at</);
    // The new node, apart, is labelled term from the statement that made it.
    assert.match(panelpicture, /data-list="loose">.*class="pointername"[^>]*>term</);
    // Its statement, its sentence and its marked line of code are in it too.
    const statement = await page.locator('#how-position').textContent();
    const marked = page.locator('#how-source li[aria-current="step"]');
    const captions = [...panelpicture.matchAll(/<text x="8" y="\d+">([^<]*)<\/text>/g)].map((match) => match[1]).join(' ');
    const unescape = (text) => text.replace(/&gt;/g, '>').replace(/&lt;/g, '<').replace(/&amp;/g, '&');
    assert.ok(unescape(captions).includes(`Step 3: ${statement}`), captions);
    assert.ok(unescape(captions).replace(/\s+/g, ' ').includes((await page.locator('#how-sentence').textContent()).replace(/\s+/g, ' ')), captions);
    const line = `polynomial.cpp line ${await marked.evaluate((item) => item.value)}: ${(await marked.textContent()).trim()}`;
    assert.ok(unescape(captions).replace(/\s+/g, ' ').includes(line.replace(/\s+/g, ' ')), captions);
    const panelpng = await save('Save picture as PNG');
    assert.equal(panelpng.bytes.readUInt32BE(16), 2 * Number(panelpicture.match(/ width="(\d+)"/)[1]));
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('a link into the panel', () => {
  test('opens the panel at the statement it names, and Copy link in the panel makes such a link', async () => {
    const { decodelink, encodelink } = await import('../link.js');
    const lines = ['1 5 3', '1 4 1', '1 7 2', '2'];
    const fragment = await encodelink({ lines, step: 3, how: 8 });
    const page = await openpage(browser().context, server().url, fragment);
    const panel = page.getByRole('region', { name: 'How it works' });
    await page.locator('#how-position[data-kind]').waitFor({ state: 'attached' });
    assert.match(await page.locator('#how-position').textContent(), /^Statement 8 of \d+$/);
    assert.equal(await page.locator('#how-title').textContent(), 'Step 3: a term entered');
    // The statement is the walk's comparison of 1 with 2.
    assert.match(await panel.locator('li[aria-current="step"]').textContent(), /while \(at->next != nullptr && at->next->expo > expo\)/);
    assert.equal(await page.locator('#step-position').textContent(), 'Step 3 of 4');
    await panel.getByRole('button', { name: 'Next step' }).click();
    const link = await copiedlink(page);
    assert.deepEqual(await decodelink(new URL(link).hash), { lines, ended: false, step: 3, how: 9 });
    // A statement past the end shows the last, and says so.
    const far = await openpage(browser().context, server().url, await encodelink({ lines, step: 3, how: 999 }));
    await far.locator('#how-position[data-kind]').waitFor({ state: 'attached' });
    const [, last, of] = (await far.locator('#how-position').textContent()).match(/^Statement (\d+) of (\d+)$/);
    assert.equal(last, of);
    assert.match(await far.getByRole('status').textContent(), /the panel shows the last/);
    assert.deepEqual([...page.errors, ...far.errors], []);
    await page.close();
    await far.close();
  });
});

describe('moving through the panel', () => {
  test('at each call of insertnode in a sum, Step into enters it and Step over comes back in polyadd; arrows and To the end move too', async () => {
    const page = await openpage(browser().context, server().url);
    for (const line of ['1 5 3', '3 4 2', '3 1 0', '5']) await typeline(page, line);
    await page.getByRole('button', { name: 'Show how this step works' }).click();
    const panel = page.getByRole('region', { name: 'How it works' });
    const position = page.locator('#how-position');
    await page.locator('#how-position[data-kind]').waitFor({ state: 'attached' });
    const at = async () => {
      // No line is marked before the first statement: read what is there
      // now rather than wait for a line to appear.
      const marked = await panel.locator('li[aria-current="step"]').allTextContents();
      assert.ok(marked.length <= 1, `one line marked at most, not ${marked.length}`);
      return {
        kind: await position.getAttribute('data-kind'),
        statement: Number((await position.textContent()).match(/^Statement (\d+)/)[1]),
        line: marked[0] ?? null,
      };
    };
    const next = panel.getByRole('button', { name: 'Next step' });
    const over = panel.getByRole('button', { name: 'Step over' });
    let calls = 0;
    while (!(await next.isDisabled())) {
      if (await over.isVisible()) {
        calls++;
        const before = await at();
        assert.match(before.line, /result = insertnode\(/, 'offered on the line that calls');
        assert.equal(before.kind, 'calling');
        await panel.getByRole('button', { name: 'Step into' }).click();
        assert.equal((await at()).kind, 'called');
        await page.keyboard.press('ArrowLeft');
        assert.deepEqual(await at(), before);
        await over.click();
        const after = await at();
        assert.equal(after.kind, 'added');
        assert.match(after.line, /result = insertnode\(/);
      } else {
        await page.keyboard.press('ArrowRight');
      }
    }
    // 5x^3, 4x^2 and 1x^0 each go in through one call.
    assert.equal(calls, 3);
    await page.keyboard.press('Home');
    assert.equal((await at()).statement, 0);
    await panel.getByRole('button', { name: 'To the end' }).click();
    assert.ok(await next.isDisabled());
    await page.keyboard.press('Escape');
    assert.ok(await panel.isHidden());
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Show how this step works');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// The program keeps 65,536 statements of an action at a time: a longer one
// is shown from its start and from its end at once, and any stretch in
// between is played again when asked for.
// Opens `lines` as an answers file and the panel on the last step.
async function showlast(lines) {
  const file = join(mkdtempSync(join(tmpdir(), 'polyadd-how-')), 'answers.txt');
  writeFileSync(file, lines.join('\n') + '\n');
  const page = await openpage(browser().context, server().url);
  const [chooser] = await Promise.all([
    page.waitForEvent('filechooser'),
    page.getByRole('button', { name: 'Open answers' }).click(),
  ]);
  await chooser.setFiles(file);
  await settled(page);
  await page.getByRole('button', { name: 'Show how this step works' }).click();
  await page.locator('#how-position[data-kind]').waitFor({ state: 'attached' });
  return { page, panel: page.getByRole('region', { name: 'How it works' }), position: page.locator('#how-position') };
}

describe('at any size', () => {
  test('a sum of two 8,000-term polynomials is followed to its end, back, and in between', async () => {
    const terms = 8000;
    const lines = [];
    const one = [];
    const two = [];
    for (let i = 0; i < terms; i++) {
      one.push(`${(i % 9) + 1}x^${2 * (terms - i)}`);
      lines.push('1', `${(i % 9) + 1} ${2 * (terms - i)}`);
    }
    for (let i = 0; i < terms; i++) {
      two.push(`${(i % 7) + 1}x^${2 * (terms - i) + 1}`);
      lines.push('3', `${(i % 7) + 1} ${2 * (terms - i) + 1}`);
    }
    lines.push('5');
    // The sum: the terms of both, exponents falling.
    const sum = one.flatMap((term, i) => [two[i], term]);
    const { page, panel, position } = await showlast(lines);
    const statement = async () => {
      const [, at, of] = (await position.textContent()).replaceAll(',', '').match(/^Statement (\d+) of (\d+)$/);
      return { at: Number(at), of: Number(of) };
    };
    // The sum lane as drawn: its terms and how many are left out between.
    const sumlane = () =>
      page.evaluate(() => {
        const lane = document.querySelector('#how-lists g.lane[data-list="sum"]');
        const items = [...lane.querySelectorAll('g.node, g.hidden')].map((item) =>
          item.matches('g.hidden')
            ? Number(item.dataset.hidden)
            : `${item.querySelector('text.coeff').textContent}x^${item.querySelector('text.expo').textContent}`,
        );
        return { items, pointers: [...lane.querySelectorAll('g.pointer')].map((pointer) => pointer.dataset.names) };
      });
    const count = (items) => items.reduce((total, item) => total + (typeof item === 'number' ? item : 1), 0);
    const { of: total } = await statement();
    assert.ok(total > 3 * 65536, `${total} statements`);

    await panel.getByRole('button', { name: 'To the end' }).click();
    assert.deepEqual(await statement(), { at: total, of: total });
    const end = await sumlane();
    assert.equal(count(end.items), 2 * terms);
    assert.deepEqual(end.items.slice(0, 2), sum.slice(0, 2));
    assert.equal(end.items.at(-1), sum.at(-1));
    await page.keyboard.press('ArrowLeft');
    assert.equal((await statement()).at, total - 1);

    // Back at the start, nothing is in the sum yet.
    await page.keyboard.press('Home');
    assert.equal((await statement()).at, 0);
    assert.deepEqual((await sumlane()).items, []);

    // A statement between the two stretches held is played again; the sum
    // there is partly built, and the cursors are drawn on their terms.
    const middle = Math.floor(total / 2);
    await panel.getByRole('slider', { name: 'Statement' }).fill(String(middle));
    await page.waitForFunction((middle) => document.getElementById('how-position').textContent.replaceAll(',', '') === `Statement ${middle} of ${document.getElementById('how-position').textContent.replaceAll(',', '').split(' of ')[1]}`, middle);
    const between = await sumlane();
    assert.ok(count(between.items) > 0 && count(between.items) < 2 * terms, `${count(between.items)} terms in the sum`);
    await panel.getByRole('button', { name: 'Next step' }).click();
    assert.equal((await statement()).at, middle + 1);
    const drawn = await page.locator('#how-lists g.pointer').evaluateAll((pointers) => pointers.map((pointer) => pointer.dataset.names));
    assert.ok(drawn.length > 0, 'pointers are drawn');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('an insertion that walks 70,000 terms keeps its new term apart until it is linked in at the end', async () => {
    // Exponents rising: each term goes in front of the head, so the list
    // falls from 70000 to 1, and 5x^0 belongs behind its last term: a walk
    // of two statements a term, longer than the two stretches held at once.
    const terms = 70000;
    const lines = [];
    for (let i = 1; i <= terms; i++) lines.push('1', `1 ${i}`);
    lines.push('1', '5 0');
    const { page, panel, position } = await showlast(lines);
    const lanes = () =>
      page.evaluate(() => {
        const terms = (key) =>
          [...document.querySelectorAll(`#how-lists g.lane[data-list="${key}"] :is(g.node, g.hidden)`)].map((item) =>
            item.matches('g.hidden') ? Number(item.dataset.hidden) : `${item.querySelector('text.coeff').textContent}x^${item.querySelector('text.expo').textContent}`,
          );
        return { one: terms('one'), loose: terms('loose') };
      });
    const total = Number((await position.textContent()).replaceAll(',', '').split(' of ')[1]);
    assert.ok(total > 2 * 65536, `${total} statements`);
    // Halfway along the walk, played again: the new term stands apart, and
    // the cursor is on a term of the list.
    await panel.getByRole('slider', { name: 'Statement' }).fill(String(Math.floor(total / 2)));
    await page.waitForFunction((total) => document.getElementById('how-position').textContent.replaceAll(',', '') === `Statement ${Math.floor(total / 2)} of ${total}`, total);
    const middle = await lanes();
    assert.deepEqual(middle.loose, ['5x^0']);
    assert.equal(middle.one.reduce((count, item) => count + (typeof item === 'number' ? item : 1), 0), terms);
    assert.ok(await page.locator('#how-lists g.lane[data-list="one"] g.pointer[data-names~="at"]').count(), 'at is drawn');
    await panel.getByRole('button', { name: 'To the end' }).click();
    const end = await lanes();
    assert.deepEqual(end.loose, []);
    assert.equal(end.one.at(-1), '5x^0');
    assert.equal(end.one.at(-2), '1x^1');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// Beside the code: the node struct as polynomial.hpp has it, a legend of the
// line just run and the line that runs next, code that wraps, and the line
// and the cursor's node kept in view as the panel moves.
describe('beside the code', () => {
  test('the struct, the line run and the next, and the cursor kept in view along a walk of a long list', async () => {
    // Rising exponents go in front of the head; 5x^0 then walks all 30.
    const lines = [];
    for (let i = 1; i <= 30; i++) lines.push('1', `1 ${i}`);
    lines.push('1', '5 0');
    const { page, panel, position } = await showlast(lines);
    const header = readFileSync(new URL('../../src/polynomial.hpp', import.meta.url), 'utf8').split('\n');
    const first = header.findIndex((line) => line.startsWith('struct node {'));
    const struct = panel.getByRole('list', { name: 'Each node, as polynomial.hpp declares it' });
    assert.deepEqual(
      await struct.locator('li').evaluateAll((items) => items.map((item) => [item.value, item.textContent])),
      header.slice(first, header.indexOf('};', first) + 1).map((text, at) => [first + at + 1, text]),
    );
    // What the panel shows at the statement it is at, in view or not.
    const shown = () =>
      page.evaluate(() => {
        const inside = (element, container) => {
          if (!element) return null;
          const box = element.getBoundingClientRect();
          const view = container.getBoundingClientRect();
          return box.left >= view.left && box.right <= view.right && box.top >= view.top && box.bottom <= view.bottom;
        };
        const code = document.getElementById('how-source');
        const ran = code.querySelector('li[aria-current="step"]');
        const next = code.querySelector('li[data-next]');
        const cursor = document.querySelector('#how-lists g.pointer[data-names~="at"]');
        return {
          at: Number(document.getElementById('how-position').textContent.replaceAll(',', '').match(/\d+/)[0]),
          ran: ran?.value ?? null,
          next: next?.value ?? null,
          legend: `${document.getElementById('how-ran').textContent} ${document.getElementById('how-runsnext').textContent}`,
          ranseen: inside(ran, code),
          cursorseen: cursor ? inside(cursor, cursor.closest('.drawing')) : null,
          wraps: code.scrollWidth <= code.clientWidth,
        };
      });
    const next = panel.getByRole('button', { name: 'Next step' });
    let before = await shown();
    assert.equal(before.at, 0);
    assert.match(before.legend, /^Nothing has run yet\. Runs next: line \d+/);
    let walked = 0;
    while (!(await next.isDisabled())) {
      await next.click();
      await page.waitForFunction((at) => !document.getElementById('how-position').textContent.startsWith(`Statement ${at} `), before.at);
      const now = await shown();
      assert.equal(now.at, before.at + 1);
      // The line marked next is the one that runs at the next statement.
      if (before.next !== null) assert.equal(now.ran, before.next, `statement ${now.at}`);
      if (now.ran !== null) {
        assert.ok(now.legend.startsWith(`Just run: line ${now.ran}.`), now.legend);
        assert.ok(now.ranseen, `statement ${now.at}: the line run is in view`);
      }
      if (now.next !== null) assert.match(now.legend, new RegExp(`Runs next: line ${now.next}\\.`));
      assert.ok(now.wraps, `statement ${now.at}: no code line runs past the pane`);
      if (now.cursorseen !== null) {
        assert.ok(now.cursorseen, `statement ${now.at}: the cursor's node is in view`);
        walked++;
      }
      before = now;
    }
    assert.ok(walked >= 30, `the cursor was drawn at ${walked} statements`);
    assert.match(before.legend, /Runs next: nothing, the action is over\.$/);
    assert.match(await position.textContent(), /^Statement (\d+) of \1$/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
