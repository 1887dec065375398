'use strict';

// The page keeps gradients, paths and the still night scene between frames,
// clears only where it drew and skips shapes off the canvas. None of that may
// change a pixel: two pages with the same seed draw the same frames, one with
// the page's own routines, one with the plain drawing of
// support/literal-drawing.js, and their canvases must match exactly, also
// across changes of mode, strength, night, size, pixel ratio and a pause.

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  FAKE_SHELL_SCRIPT,
  MANUAL_FRAMES_SCRIPT,
  SEEDED_RANDOM_SCRIPT,
  waitInPage,
} = require('./support/browser');
const { sharedBrowser } = require('./support/shared-browser');
const { LITERAL_DRAWING_SCRIPT } = require('./support/literal-drawing');

// A window size, pixel ratio and clock that the test sets, the same in both
// pages and never changed behind its back by the browser's own resize events.
const TEST_CONTROLS_SCRIPT = `
  window.__size = { width: 960, height: 540, dpr: 1 };
  Object.defineProperty(window, 'innerWidth', { configurable: true, get: () => window.__size.width });
  Object.defineProperty(window, 'innerHeight', { configurable: true, get: () => window.__size.height });
  Object.defineProperty(window, 'devicePixelRatio', { configurable: true, get: () => window.__size.dpr });
  window.__now = 0;
  performance.now = () => window.__now;
`;

const session = sharedBrowser();

async function openPage(literal) {
  const page = await session.browser.context.newPage();
  await page.setViewportSize({ width: 960, height: 540 });
  for (const script of [SEEDED_RANDOM_SCRIPT, MANUAL_FRAMES_SCRIPT, FAKE_SHELL_SCRIPT, TEST_CONTROLS_SCRIPT, LITERAL_DRAWING_SCRIPT]) {
    await page.addInitScript(script);
  }
  await page.goto(`${session.server.url}/index.html`);
  await waitInPage(page, () => window.__subscribed.length === hostEventHandlers.length);
  if (literal) await page.evaluate(() => window.__useLiteralDrawing());
  return page;
}

async function canvasBytes(page) {
  const { base64, width, height } = await page.evaluate(() => {
    const { data } = ctx.getImageData(0, 0, canvas.width, canvas.height);
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { base64: btoa(text), width: canvas.width, height: canvas.height };
  });
  return { data: Buffer.from(base64, 'base64'), width, height };
}

async function assertSameCanvas(pages, label) {
  const [mine, plain] = await Promise.all(pages.map(canvasBytes));
  assert.deepEqual([mine.width, mine.height], [plain.width, plain.height], label);
  const max = [0, 0, 0, 0];
  let differing = 0;
  let visible = 0;
  for (let i = 0; i < mine.data.length; i += 4) {
    let differs = false;
    for (let c = 0; c < 4; c += 1) {
      const d = Math.abs(mine.data[i + c] - plain.data[i + c]);
      if (d > max[c]) max[c] = d;
      if (d) differs = true;
    }
    if (differs) differing += 1;
    if (plain.data[i + 3]) visible += 1;
  }
  assert.ok(visible > 300, `${label}: the plain drawing shows something (${visible} pixels)`);
  assert.deepEqual({ max, differing }, { max: [0, 0, 0, 0], differing: 0 }, label);
}

// Runs the same step in both pages.
function both(pages, fn, arg) {
  return Promise.all(pages.map((page) => page.evaluate(fn, arg)));
}

const frames = (pages, scene, count) =>
  both(
    pages,
    ({ mode, focus, night, count: n }) => {
      state.mode = mode;
      state.focus = focus;
      state.showNight = night;
      for (let i = 0; i < n; i += 1) {
        window.__now += 16.7;
        animate(window.__now);
      }
    },
    { ...scene, count },
  );

async function resizeBoth(pages, size) {
  await both(pages, (next) => {
    window.__size = next;
    window.dispatchEvent(new Event('resize'));
  }, size);
  const sizes = await both(pages, () => [canvas.width, canvas.height]);
  assert.deepEqual(sizes[0], sizes[1]);
  return sizes[0];
}

test('the kept and skipped drawing paints exactly what the plain drawing paints', async () => {
  const pages = [await openPage(false), await openPage(true)];
  await both(pages, () => {
    updatePointer(440, 250);
    updatePointer(480, 270); // an active pointer that pushes the particles near it
  });

  const scenes = [
    ['blossoms', { mode: 'aruvel', focus: 'normal', night: false }, 30],
    ['blossoms under the night sky', { mode: 'aruvel', focus: 'normal', night: true }, 12],
    ['blossoms right after the night sky', { mode: 'aruvel', focus: 'normal', night: false }, 2],
    ['lights', { mode: 'magic', focus: 'normal', night: false }, 20],
    ['lights at a larger strength (new glow radii)', { mode: 'magic', focus: 'play', night: false }, 8],
    ['lights under the night sky, quietly', { mode: 'magic', focus: 'quiet', night: true }, 8],
    ['sparks, quietly', { mode: 'spark', focus: 'quiet', night: false }, 12],
    ['sparks at a larger strength (new outlines)', { mode: 'spark', focus: 'play', night: false }, 8],
    ['blossoms and leaves under the night sky', { mode: 'veridelle', focus: 'normal', night: true }, 12],
    ['blossoms and leaves', { mode: 'veridelle', focus: 'play', night: false }, 12],
  ];
  for (const [label, scene, count] of scenes) {
    await frames(pages, scene, count);
    await assertSameCanvas(pages, label);
  }

  // A low window: the trees reach up into the moon's square.
  assert.deepEqual(await resizeBoth(pages, { width: 900, height: 330, dpr: 1 }), [900, 330]);
  await frames(pages, { mode: 'aruvel', focus: 'normal', night: true }, 6);
  await assertSameCanvas(pages, 'night sky on a low window');

  // A new pixel ratio: every layer and box follows the render scale.
  assert.deepEqual(await resizeBoth(pages, { width: 900, height: 500, dpr: 2 }), [1350, 750]);
  for (const [label, scene] of [
    ['night sky at ratio 1.5', { mode: 'magic', focus: 'normal', night: true }],
    ['sparks at ratio 1.5', { mode: 'spark', focus: 'normal', night: false }],
    ['blossoms at ratio 1.5', { mode: 'aruvel', focus: 'normal', night: false }],
  ]) {
    await frames(pages, scene, 6);
    await assertSameCanvas(pages, label);
  }

  // Pause and resume: the moon and the twinkles go on from the scene time.
  await both(pages, () => {
    setPaused(true);
    window.__now += 5000;
    setPaused(false);
  });
  await frames(pages, { mode: 'veridelle', focus: 'quiet', night: true }, 4);
  await assertSameCanvas(pages, 'after a pause');

  // Back to ratio 1 at the first size, without the night sky.
  assert.deepEqual(await resizeBoth(pages, { width: 960, height: 540, dpr: 1 }), [960, 540]);
  await frames(pages, { mode: 'spark', focus: 'normal', night: false }, 6);
  await assertSameCanvas(pages, 'back at ratio 1');
  await Promise.all(pages.map((page) => page.close()));
});
