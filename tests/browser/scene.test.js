'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  FAKE_SHELL_SCRIPT,
  SEEDED_RANDOM_SCRIPT,
  readCanvas,
  saveScreenshot,
  waitFrames,
  watchConsole,
  waitInPage,
} = require('./support/browser');
const { sharedBrowser } = require('./support/shared-browser');

const session = sharedBrowser();

async function openPage({ width = 960, height = 540 } = {}) {
  const page = await session.browser.context.newPage();
  await page.setViewportSize({ width, height });
  await page.addInitScript(SEEDED_RANDOM_SCRIPT);
  await page.addInitScript(FAKE_SHELL_SCRIPT);
  const log = watchConsole(page);
  await page.goto(`${session.server.url}/index.html`);
  await waitInPage(page, () => window.__subscribed.length === hostEventHandlers.length);
  return { page, log };
}

test('every mode draws and moves, with and without the night sky, without console errors', async () => {
  const { page, log } = await openPage();
  const scenes = [
    { name: 'mode-aruvel', mode: 'aruvel', night: false },
    { name: 'mode-magic', mode: 'magic', night: false },
    { name: 'mode-spark', mode: 'spark', night: false },
    { name: 'mode-veridelle', mode: 'veridelle', night: false },
    { name: 'night-aruvel', mode: 'aruvel', night: true },
  ];
  for (const { name, mode, night } of scenes) {
    await page.evaluate(([m, n]) => {
      window.__send('aruvel-mode-changed', m);
      window.__send('aruvel-night-changed', n);
    }, [mode, night]);
    await waitFrames(page, 40);
    assert.deepEqual(await page.evaluate(() => [state.mode, state.showNight]), [mode, night]);
    const first = await readCanvas(page);
    await waitFrames(page, 3);
    const second = await readCanvas(page);
    assert.deepEqual([first.width, first.height], [960, 540]);
    assert.ok(first.visible > 500, `${name}: ${first.visible} pixels drawn`);
    assert.notEqual(first.hash, second.hash, `${name}: the picture moves between frames`);
    if (night) assert.ok(first.visible > 0.95 * 960 * 540, `${name}: the night sky covers the window`);
    await saveScreenshot(page, name);
  }
  assert.deepEqual(log.errors, []);
  assert.deepEqual(log.warnings, []);
  await page.close();
});

test('while paused the canvas stays fully transparent, and resuming draws again', async () => {
  const { page, log } = await openPage();
  await page.evaluate(() => {
    window.__send('aruvel-night-changed', true);
    window.__send('aruvel-paused-changed', true);
  });
  await waitFrames(page, 5);
  assert.equal((await readCanvas(page)).visible, 0);
  // Events while paused change the state but draw nothing.
  await page.evaluate(() => {
    window.__send('aruvel-mode-changed', 'magic');
    window.__send('aruvel-cursor-moved', [100, 100]);
  });
  await waitFrames(page, 3);
  assert.equal((await readCanvas(page)).visible, 0);
  assert.deepEqual(await page.evaluate(() => [state.paused, state.mode, pointer.x]), [true, 'magic', 100]);

  await page.evaluate(() => window.__send('aruvel-paused-changed', false));
  await waitFrames(page, 3);
  assert.ok((await readCanvas(page)).visible > 0.95 * 960 * 540);
  assert.deepEqual(log.errors, []);
  await page.close();
});

test('a petal sprite stamped at whole coordinates and ratio 1 is reproduced pixel for pixel', async () => {
  const { page } = await openPage();
  const result = await page.evaluate(() => {
    setPaused(true); // keep the frame loop off the canvas
    const sprite = getSprite('petal', petalColors[4]);
    const reference = sprite.getContext('2d').getImageData(0, 0, 96, 96).data;
    const stamp = (flip) => {
      ctx.clearRect(0, 0, W(), H());
      drawSprite(sprite, 200, 150, 42, 0, 1, flip);
      return ctx.getImageData(152, 102, 96, 96).data;
    };
    const plain = stamp(1);
    const mirrored = stamp(-1);
    let plainDiffs = 0;
    let mirrorDiffs = 0;
    let opaque = 0;
    for (let y = 0; y < 96; y += 1) {
      for (let x = 0; x < 96; x += 1) {
        const i = (y * 96 + x) * 4;
        const m = (y * 96 + (95 - x)) * 4;
        for (let c = 0; c < 4; c += 1) {
          if (plain[i + c] !== reference[i + c]) plainDiffs += 1;
          if (mirrored[i + c] !== reference[m + c]) mirrorDiffs += 1;
        }
        if (reference[i + 3] > 0) opaque += 1;
      }
    }
    let symmetric = true;
    for (let i = 0; i < reference.length; i += 4) {
      const x = (i / 4) % 96;
      const y = Math.floor(i / 4 / 96);
      if (reference[i + 3] !== reference[(y * 96 + (95 - x)) * 4 + 3]) symmetric = false;
    }
    return { plainDiffs, mirrorDiffs, opaque, symmetric, transform: ctx.getTransform().a };
  });
  assert.equal(result.transform, 1, 'the page renders at ratio 1');
  assert.ok(result.opaque > 1000, `the sprite holds a petal (${result.opaque} pixels)`);
  assert.equal(result.plainDiffs, 0, 'flip +1 copies the sprite exactly');
  assert.equal(result.mirrorDiffs, 0, 'flip -1 mirrors it exactly');
  assert.equal(result.symmetric, false, 'the petal is not symmetric, so the mirror check means something');
  await page.close();
});

test('on a wide window the corners of the night sky carry the vignette', async () => {
  const { page } = await openPage({ width: 1600, height: 500 });
  const pixels = await page.evaluate(() => {
    setPaused(true);
    state.showNight = true;
    drawBackground(0);
    const at = (x, y) => Array.from(ctx.getImageData(x, y, 1, 1).data);
    return { topLeft: at(0, 0), bottomRight: at(1599, 499), centre: at(800, 260) };
  });
  // Source-over of rgba(0, 0, 0, 0.32) on the sky's stops, unpremultiplied.
  const over = ([r, g, b, a]) => {
    const alpha = 0.32 + a * 0.68;
    return [r, g, b].map((c) => (c * a * 0.68) / alpha).concat(alpha * 255);
  };
  const near = (actual, expected, label) =>
    actual.forEach((v, i) => assert.ok(Math.abs(v - expected[i]) <= 3, `${label}: ${actual} vs ${expected.map(Math.round)}`));
  near(pixels.topLeft, over([18, 7, 24, 0.84]), 'top-left corner');
  near(pixels.bottomRight, over([5, 5, 12, 0.88]), 'bottom-right corner');
  // Inside the inner circle the vignette adds nothing, so the sky alone shows.
  assert.ok(pixels.centre[3] < pixels.topLeft[3], 'the centre is lighter than the corners');
  await page.close();
});
