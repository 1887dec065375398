'use strict';

// When the system asks for reduced motion (the media feature
// prefers-reduced-motion: reduce, emulated here), the page moves gently:
// fewer particles, the quiet strength's share; slower steps and turns; the
// pointer still pushes particles away but its movement flings nothing and it
// steers the wind less. Two pages with the same seed and a manual clock draw
// the same scene, one calm and one not, so each particle can be compared
// with itself.

const test = require('node:test');
const assert = require('node:assert/strict');
const { FAKE_SHELL_SCRIPT, MANUAL_FRAMES_SCRIPT, SEEDED_RANDOM_SCRIPT, waitInPage } = require('./support/browser');
const { sharedBrowser } = require('./support/shared-browser');

const session = sharedBrowser();

async function openPage(reducedMotion) {
  const page = await session.browser.context.newPage();
  await page.setViewportSize({ width: 960, height: 540 });
  await page.emulateMedia({ reducedMotion });
  for (const script of [SEEDED_RANDOM_SCRIPT, MANUAL_FRAMES_SCRIPT, FAKE_SHELL_SCRIPT, 'window.__now = 1000;']) {
    await page.addInitScript(script);
  }
  await page.goto(`${session.server.url}/index.html`);
  await waitInPage(page, () => window.__subscribed.length === hostEventHandlers.length);
  return page;
}

// Draws `frames` frames of a mode at a strength and gives, per particle of
// the mode's pool, how far it moved and turned.
function movement(page, { mode, focus, frames }) {
  return page.evaluate(({ mode: m, focus: f, frames: n }) => {
    state.mode = m;
    state.focus = f;
    const pool = activePool();
    const before = pool.map((p) => [p.x, p.y, p.rotation ?? p.spin]);
    for (let i = 0; i < n; i += 1) {
      window.__now += 16.7;
      animate(window.__now);
    }
    return pool.map((p, i) => ({
      moved: Math.hypot(p.x - before[i][0], p.y - before[i][1]),
      turned: Math.abs((p.rotation ?? p.spin) - before[i][2]),
    }));
  }, { mode, focus, frames });
}

const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;

test('in calm motion each mode moves the quiet share of its particles, slower, and turns them slower', async () => {
  const calm = await openPage('reduce');
  const full = await openPage('no-preference');
  assert.deepEqual(await Promise.all([calm, full].map((p) => p.evaluate(() => state.calm))), [true, false]);
  for (const mode of ['aruvel', 'veridelle', 'magic', 'spark']) {
    // The same particles, from the same places, over the same frames.
    const [gentle, normal] = await Promise.all([calm, full].map((page) => movement(page, { mode, focus: 'normal', frames: 12 })));
    const quiet = await movement(full, { mode, focus: 'quiet', frames: 1 });
    const moving = (list) => list.filter((p) => p.moved > 0).length;
    assert.equal(moving(gentle), moving(quiet), `${mode}: as many particles as the quiet strength shows`);
    assert.ok(moving(gentle) < moving(normal), mode);
    const shared = gentle.map((p, i) => [p, normal[i]]).filter(([p]) => p.moved > 0);
    const calmStep = mean(shared.map(([p]) => p.moved));
    const fullStep = mean(shared.map(([, p]) => p.moved));
    assert.ok(calmStep < 0.75 * fullStep, `${mode}: calm ${calmStep.toFixed(1)} px against ${fullStep.toFixed(1)} px`);
    if (mode !== 'magic') {
      const calmTurn = mean(shared.map(([p]) => p.turned));
      const fullTurn = mean(shared.map(([, p]) => p.turned));
      assert.ok(calmTurn < 0.6 * fullTurn, `${mode}: turned ${calmTurn.toFixed(3)} against ${fullTurn.toFixed(3)}`);
    }
  }
  await Promise.all([calm.close(), full.close()]);
});

test('in calm motion the pointer still pushes particles away, but its movement flings none and steers the wind less', async () => {
  const pages = await Promise.all([openPage('reduce'), openPage('no-preference')]);
  const [calm, full] = await Promise.all(pages.map((page) => page.evaluate(() => {
    // A quick sweep of the pointer to the right, ending 50 px left of a petal.
    updatePointer(100, 300);
    updatePointer(400, 300);
    const petal = { x: 450, y: 300, vx: 0, vy: 0, spin: 0 };
    applyPointerRepel(petal, 118, 6.2);
    const push = { ...petal };
    // The pointer at the window's left edge.
    updatePointer(0, H() / 2);
    return { push, windX: state.windX };
  })));
  assert.ok(calm.push.vx > 0, 'pushed away from the pointer');
  assert.ok(calm.push.vx < full.push.vx, 'without the sweep carried along');
  assert.ok(full.push.vx - calm.push.vx > 5, 'the sweep is what the calm push leaves out');
  assert.ok(calm.push.spin > 0, 'and the push still turns it');
  const centreWind = await pages[0].evaluate(() => {
    updatePointer(W() / 2, H() / 2);
    return state.windX;
  });
  assert.ok(calm.windX < centreWind && centreWind - calm.windX < (centreWind - full.windX) / 2,
    `wind ${calm.windX} against ${full.windX} at the edge, ${centreWind} at the centre`);
  await Promise.all(pages.map((page) => page.close()));
});

test('the page follows the wish when it changes while the page runs', async () => {
  const page = await openPage('no-preference');
  assert.equal(await page.evaluate(() => state.calm), false);
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await waitInPage(page, () => state.calm === true);
  await page.emulateMedia({ reducedMotion: 'no-preference' });
  await waitInPage(page, () => state.calm === false);
  assert.equal(await page.evaluate(() => profile() === focusProfiles.normal), true);
  await page.close();
});
