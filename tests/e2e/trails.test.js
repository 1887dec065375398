// The transparent overlay must show only the page's current frame: with a
// transparent page some of the engine's drawing paths never clear the
// previous frames, and every particle then leaves a trail on the desktop.
// Screenshots of the real composited screen are compared with the bare
// desktop taken before the program started.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { startDesktop, screenshotRegion } = require('./desktop');
const { startPetalune } = require('./petalune');
const { sleep, waitFor } = require('./processes');
const { stopAfterEach } = require('./teardown');

const CELL = 16;

let desktop;
let app;

stopAfterEach(() => [app, desktop]);

function wholeScreen() {
  return { x: 0, y: 0, width: desktop.width, height: desktop.height };
}

// The desktop as it looks without the program, once the compositor has
// painted it and it holds still.
async function bareDesktop() {
  let previous = await screenshotRegion(desktop, wholeScreen());
  return waitFor(async () => {
    const shot = await screenshotRegion(desktop, wholeScreen());
    const still = shot.rgb.equals(previous.rgb);
    previous = shot;
    return still ? shot : null;
  }, { timeout: 20000, interval: 500, what: 'a bare desktop that holds still' });
}

// Pixels of shot that differ from bare, only within the cells that keep()
// accepts (all of them by default).
function changedPixels(shot, bare, keep = () => true) {
  let changed = 0;
  for (let y = 0; y < shot.height; y += 1) {
    for (let x = 0; x < shot.width; x += 1) {
      if (!keep(Math.floor(x / CELL), Math.floor(y / CELL))) continue;
      const i = (y * shot.width + x) * 3;
      if (shot.rgb[i] !== bare.rgb[i] || shot.rgb[i + 1] !== bare.rgb[i + 1] || shot.rgb[i + 2] !== bare.rgb[i + 2]) {
        changed += 1;
      }
    }
  }
  return changed;
}

async function startOnBareDesktop(options) {
  desktop = await startDesktop();
  const bare = await bareDesktop();
  app = await startPetalune(desktop, options);
  return bare;
}

test('while petals fall, screen cells the current frame leaves empty show the bare desktop', async () => {
  const bare = await startOnBareDesktop();
  await app.click('遊びすぎ');
  // Long enough for every petal to have moved well away from where it was.
  await waitFor(async () => (await app.evaluate('state.focus')) === 'play', { what: 'the play strength' });
  await sleep(6000);
  // Stop the frame loop without clearing: the canvas keeps its last frame,
  // and the screen settles on it. The frame already requested still runs;
  // it asks for the next one last of all, so once that request is made
  // the canvas holds its final frame.
  const cells = await app.evaluate(`(() => {
    let stopped;
    const frozen = new Promise((resolve) => { stopped = resolve; });
    window.requestAnimationFrame = () => { stopped(); return 0; };
    return frozen.then(() => {
      const canvas = document.getElementById('aruvel-canvas');
      const { width, height, data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      const columns = Math.ceil(width / ${CELL});
      const used = new Array(columns * Math.ceil(height / ${CELL})).fill(0);
      for (let y = 0; y < height; y += 1) {
        for (let x = 0; x < width; x += 1) {
          if (data[(y * width + x) * 4 + 3] !== 0) used[Math.floor(y / ${CELL}) * columns + Math.floor(x / ${CELL})] = 1;
        }
      }
      return { width, height, columns, used: used.join('') };
    });
  })()`);
  assert.deepEqual([cells.width, cells.height], [desktop.width, desktop.height], 'one canvas pixel per screen pixel');
  await sleep(2000);
  const shot = await screenshotRegion(desktop, wholeScreen());
  const used = (cx, cy) => cells.used[cy * cells.columns + cx] === '1';
  const usedCells = [...cells.used].filter((c) => c === '1').length;
  assert.ok(usedCells > 50, `the last frame drew petals (${usedCells} cells)`);
  assert.ok(changedPixels(shot, bare, used) > 500, 'the petals of the last frame show on screen');
  assert.equal(changedPixels(shot, bare, (cx, cy) => !used(cx, cy)), 0,
    'no stale pixels where the last frame drew nothing');
});

test('pausing over the night sky leaves the screen exactly as the bare desktop', async () => {
  const bare = await startOnBareDesktop();
  await app.click('Magic');
  await app.click('夜桜背景を表示');
  // The night sky darkens the whole screen.
  await waitFor(async () => changedPixels(await screenshotRegion(desktop, wholeScreen()), bare) > desktop.width * desktop.height * 0.5,
    { timeout: 30000, interval: 500, what: 'the night sky on screen' });
  await sleep(3000);
  await app.click('停止');
  await waitFor(async () => (await app.pageState()).paused, { what: 'the page to pause' });
  // The page clears its canvas at once; the screen follows within a frame
  // or two. Whatever is left after that stays.
  let left;
  await waitFor(async () => {
    left = changedPixels(await screenshotRegion(desktop, wholeScreen()), bare);
    return left === 0;
  }, { timeout: 15000, interval: 500, what: 'the screen to clear' }).catch(() => {});
  assert.equal(left, 0, `pixels left over the bare desktop after pausing: ${left}`);
});
