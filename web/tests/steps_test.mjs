// The page gets the program's own steps of one real action: a term entered
// between two others, in a run of the site's program in Chromium. The steps
// must name the very terms the program's view of its lists shows after it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openpage, usebrowser } from './support.mjs';

const { browser, server } = usebrowser();

test('the steps of one insertion come from the program as it runs', async () => {
  const page = await openpage(browser().context, server().url);
  const { steps, view, untouched } = await page.evaluate(async () => {
    const { compileProgram, Run } = await import('./program.js');
    const { recordsteps } = await import('./steps.js');
    const run = new Run(await compileProgram('polyadd.wasm'));
    await run.start();
    await run.feed('1 5 3');
    await run.feed('1 4 1');
    const recorded = await recordsteps(run, () => run.feed('1 7 2'));
    const all = (events) => Array.from({ length: events.length }, (_, index) => events.get(index));
    const steps = { ...recorded, events: all(recorded.events), latest: all(recorded.latest), joins: [...recorded.joins] };
    // Recording was for that action alone.
    await run.feed('1 1 0');
    return { steps, view: run.view(), untouched: run.module._polyadd_steps_total() };
  });
  assert.equal(untouched, 0);
  assert.equal(steps.total, steps.events.length);
  // Each term of the view is [index, id, coefficient, exponent].
  const [five, seven, four] = view.one.terms.map(([, id]) => [id]);
  assert.deepEqual(
    view.one.terms.slice(0, 3).map(([, , coeff, expo]) => [coeff, expo]),
    [['5', 3], ['7', 2], ['4', 1]],
  );
  const kinds = steps.events.map((event) => event.kind);
  assert.deepEqual(kinds, [
    'called', 'allocated', 'compared', 'compared', 'compared', 'moved', 'compared', 'compared',
    'linked', 'linked', 'compared', 'placed', 'returned',
  ]);
  const [called, made, nomemory, empty, athead, start, follows, walk, termlinked, atlinked] = steps.events;
  assert.deepEqual([called.coeff, called.expo, called.pointers.head], ['7', 2, five[0]]);
  assert.deepEqual(made.subject, { id: seven[0], coeff: '7', expo: 2, next: null });
  assert.deepEqual(made.pointers, { term: seven[0] });
  // term is not null, nor is head; 3 < 2 fails at the head (the right of
  // its ||); 4x^1 follows 5x^3, and 1 > 2 fails (the right of the &&): the
  // term goes between.
  assert.deepEqual([nomemory, empty, athead, follows, walk].map((event) => [event.holds, event.part]), [
    [false, 0], [false, 1], [false, 2], [true, 1], [false, 2],
  ]);
  assert.deepEqual(start.pointers, { at: five[0] });
  assert.deepEqual(walk.pointers, { at: five[0] });
  assert.equal(termlinked.subject.id, seven[0]);
  assert.equal(termlinked.subject.next, four[0]);
  assert.equal(atlinked.subject.id, five[0]);
  assert.equal(atlinked.subject.next, seven[0]);
  assert.ok(steps.events.every((event) => event.line > 0));
  // The new term joined the list at the step that made it the next of 5x^3;
  // the action's last steps are all in the stretch already.
  assert.deepEqual(steps.joins, [[seven[0], 9]]);
  assert.equal(steps.events.at(-1).subject.id, five[0], 'insertnode returns the head it was given');
  assert.deepEqual([steps.latestfirst, steps.latest], [steps.total, []]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The panel brings its own run to a step by feeding it every line at once,
// keeping nothing it writes: the lists must end as line by line.
test('a run fed quietly, in pieces, holds the lists a run fed line by line holds', async () => {
  const page = await openpage(browser().context, server().url);
  const { quiet, loud, written } = await page.evaluate(async () => {
    const { compileProgram, Run } = await import('./program.js');
    const compiled = await compileProgram('polyadd.wasm');
    const lines = ['1 5 3', 'x', '3 2 9', '1 4 1', '5', '1 7 2', '4', '3 -2 9', '5'];
    const quiet = new Run(compiled);
    await quiet.start();
    const menu = quiet.stdout.length;
    await quiet.feedquietly(lines, { piece: 2 });
    const loud = new Run(compiled);
    await loud.start();
    for (const line of lines) await loud.feed(line);
    const terms = (view) => ['one', 'two', 'sum'].map((key) => view[key].terms.map(([, , coeff, expo]) => `${coeff}x^${expo}`));
    return { quiet: terms(quiet.view()), loud: terms(loud.view()), written: quiet.stdout.length - menu };
  });
  assert.deepEqual(quiet, loud);
  assert.equal(quiet[2].length, 5, 'the last sum has every term of both');
  assert.equal(written, 0, 'nothing kept of what it wrote');
  assert.deepEqual(page.errors, []);
  await page.close();
});
