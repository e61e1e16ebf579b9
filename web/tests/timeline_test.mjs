// Moving along the steps, links that reopen a step, and links that try to
// be more than data.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  consoletext,
  copiedlink,
  endinput,
  nativebeforewait,
  nativeoutput,
  openpage,
  savedoutput,
  usebrowser,
  settled,
  typeline,
} from './support.mjs';

const session = ['1 3 2', '5', '1', '9', '7', 'oops', '3 1 1', '5', '2'];

const { browser, server } = usebrowser();


// What a step looks like: the console as read, and the drawing. A term's
// data-id is its address in the run of the program that drew it, and a step
// reached by going back is drawn by another run, whose terms stand elsewhere:
// ids (and the data-target of a shared sum) are compared by which term they
// name, numbered in the order they are first drawn, so that a term shared by
// two lists must still be one term.
async function snapshot(page) {
  const drawing = await page.locator('#lists').evaluate((svg) => svg.outerHTML);
  const ids = new Map();
  return {
    console: await consoletext(page),
    drawing: drawing.replace(/data-(id|target)="([^"]*)"/g, (_, name, id) => {
      if (!ids.has(id)) ids.set(id, ids.size);
      return `data-${name}="term ${ids.get(id)}"`;
    }),
    step: (await page.locator('#step-position').textContent()).replace(/ of \d+$/, ''),
  };
}

describe('the timeline', () => {
  test('stepping back, forward and to any step shows what getting there directly showed', async () => {
    const page = await openpage(browser().context, server().url);
    const direct = [await snapshot(page)];
    for (const line of session) {
      await typeline(page, line);
      direct.push(await snapshot(page));
    }
    await endinput(page);
    direct.push(await snapshot(page));
    const last = direct.length - 1;

    const back = page.getByRole('button', { name: 'Back one step' });
    for (let step = last - 1; step >= 0; step--) {
      await back.click();
      await settled(page);
      assert.deepEqual(await snapshot(page), direct[step], `back at step ${step}`);
    }
    assert.ok(await back.isDisabled());
    const forward = page.getByRole('button', { name: 'Forward one step' });
    for (let step = 1; step <= 3; step++) {
      await forward.click();
      await settled(page);
      assert.deepEqual(await snapshot(page), direct[step], `forward at step ${step}`);
    }
    await page.getByRole('button', { name: 'Step 8: 5' }).click();
    await settled(page);
    assert.deepEqual(await snapshot(page), direct[8]);
    assert.equal(
      (await savedoutput(page)).toString(),
      nativebeforewait(session.slice(0, 8)).toString(),
      'Save output gives the bytes written up to the step shown',
    );

    // Typing at an earlier step starts a new branch from there.
    await page.getByRole('button', { name: 'Step 2: 5' }).click();
    await settled(page);
    await typeline(page, '4');
    assert.equal(await page.locator('#step-position').textContent(), 'Step 3 of 3');
    assert.ok(await page.getByRole('button', { name: 'Forward one step' }).isDisabled());
    assert.match(await consoletext(page), /ELEMENTS OF POLYNOMAIL\s+EMPTY POLYNOMAIL/);
    await endinput(page);
    assert.equal(
      (await savedoutput(page)).toString(),
      nativeoutput(['1 3 2', '5', '4']).toString(),
    );
    assert.deepEqual(page.errors.map(String), []);
    await page.close();
  });

  test('a line sent while a move in time is still under way gets what it did, not what the step it replaced did', async () => {
    const page = await openpage(browser().context, server().url);
    for (const line of ['1 3 2', '1 4 1', '1 5 0']) await typeline(page, line);
    const how = page.getByRole('button', { name: 'Show how step 3 works' });
    await how.waitFor();
    // Back, and at once a line that adds no term, before the step back is done.
    await page.evaluate(() => {
      document.getElementById('back').click();
      document.getElementById('answer').value = '7';
      document.getElementById('answer-form').requestSubmit();
    });
    await page.locator('#step-position', { hasText: 'Step 3 of 3' }).waitFor();
    await settled(page);
    assert.match(await consoletext(page), /INVALID INPUT TRY AGAIN\s[^]*Enter Your Choice : \s*$/);
    assert.ok(await page.getByRole('button', { name: 'Step 3: 7' }).isVisible());
    assert.equal(await how.count(), 0, 'no Show how on the step that added no term');
    assert.ok(await page.getByRole('button', { name: 'Show how this step works' }).isHidden());
    assert.deepEqual(page.errors.map(String), []);
    await page.close();
  });

  test('a click on a step counts when the list is redrawn between press and release', async () => {
    // The list redraws itself when it scrolls and whenever the session
    // changes (runs finishing in the background among them): on a busy
    // machine that can fall between the press and the release of a click.
    const page = await openpage(browser().context, server().url);
    for (const line of ['1 3 2', '1 4 1', '1 5 0']) await typeline(page, line);
    const row = page.getByRole('button', { name: 'Step 1: 1 3 2' });
    const box = await row.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    // A redraw, and the frame it is drawn in.
    await page.evaluate(
      () =>
        new Promise((done) => {
          document.getElementById('steps').dispatchEvent(new Event('scroll'));
          requestAnimationFrame(() => requestAnimationFrame(done));
        }),
    );
    await page.mouse.up();
    await settled(page);
    assert.equal(await page.locator('#step-position').textContent(), 'Step 1 of 3');
    assert.deepEqual(page.errors.map(String), []);
    await page.close();
  });

  test('a link reopens the session at the step shown', async () => {
    const page = await openpage(browser().context, server().url);
    for (const line of session) await typeline(page, line);
    for (let step = 0; step < 4; step++) {
      await page.getByRole('button', { name: 'Back one step' }).click();
      await settled(page);
    }
    const there = await snapshot(page);
    const href = await copiedlink(page);
    assert.equal(page.url(), server().url, 'Copy link never navigates');
    assert.equal(await page.locator('#step-position').textContent(), 'Step 5 of 9');
    const reopened = await openpage(browser().context, href);
    const again = await snapshot(reopened);
    assert.equal(again.console, there.console);
    assert.equal(again.drawing, there.drawing);
    // At that step, with every later step there.
    assert.equal(await reopened.locator('#step-position').textContent(), 'Step 5 of 9');
    assert.ok((await savedoutput(reopened)).equals(await savedoutput(page)));
    await reopened.getByRole('button', { name: 'Forward one step' }).click();
    await settled(reopened);
    assert.equal(await reopened.locator('#step-position').textContent(), 'Step 6 of 9');
    assert.ok((await savedoutput(reopened)).equals(nativebeforewait(session.slice(0, 6))));

    // End input travels too.
    await endinput(reopened);
    const ended = await copiedlink(reopened);
    const third = await openpage(browser().context, ended);
    assert.ok((await savedoutput(third)).equals(nativeoutput(session.slice(0, 6))));
    assert.ok(await third.getByRole('textbox', { name: 'Answer' }).isDisabled());
    for (const opened of [page, reopened, third]) await opened.close();
  });
});

describe('links are data', () => {
  test('markup in a link is shown as text and runs nothing', async () => {
    const hostile = [
      '<img src=x onerror="window.pwned=1">',
      '<script>window.pwned=2</script>',
      '"><svg onload="window.pwned=3">',
      '1 5 3',
    ];
    const page = await openpage(browser().context, server().url, '#in=' + encodeURIComponent(hostile.join('\n')));
    // Nothing to run is proven only once the page has shown every line and
    // every image it holds has loaded or failed (when an onerror would run).
    await page.getByRole('button', { name: `Step ${hostile.length}: ${hostile.at(-1)}` }).waitFor();
    await page.waitForFunction(() => [...document.images].every((image) => image.complete));
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    const text = await consoletext(page);
    for (const line of hostile) assert.ok(text.includes(line), `shown as typed: ${line}`);
    assert.equal(await page.locator('img').count(), 0);
    assert.equal(await page.locator('#transcript *:not(span)').count(), 0);
    assert.equal(await page.locator('#steps script, #steps svg').count(), 0);
    assert.ok(await page.getByRole('button', { name: `Step 2: ${hostile[1]}` }).isVisible());
    // The program read them as the bad input they are.
    assert.ok((await savedoutput(page)).equals(nativebeforewait(hostile)));
    await page.close();
  });

  test('a link too long or malformed says so in one line and opens an empty session', async () => {
    const cases = [
      ['#in=' + '1%0A'.repeat(11000), /too long/],
      ['#in=%E0%A4%A', /malformed/],
      ['#in=1&in=2', /malformed/],
      ['#answers=1', /malformed/],
    ];
    for (const [fragment, complaint] of cases) {
      const page = await openpage(browser().context, server().url, fragment);
      const status = page.getByRole('status');
      assert.match(await status.textContent(), complaint);
      assert.doesNotMatch(await status.innerText(), /\n/);
      assert.equal(await page.locator('#step-position').textContent(), 'Step 0 of 0');
      assert.ok((await savedoutput(page)).equals(nativebeforewait([])));
      await page.close();
    }
  });
});
