// The drawing path the program takes on this engine puts on the screen
// exactly the pixels of the composited path, the one every engine draws a
// transparent page correctly with. Each path's program draws the same still
// picture with the page's own routines: a seeded scene of lights over the
// night sky, then of blossoms without it; the screenshots must match.
// The program's own run (without PETALUNE_TEST_DRAWING_PATH) takes the path
// chosen for the engine.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { startDesktop, screenshotRegion } = require('./desktop');
const { startPetalune } = require('./petalune');
const { sleep, waitFor } = require('./processes');
const { stopAfterEach } = require('./teardown');

let desktop;
let app;
stopAfterEach(() => [app, desktop]);

// The page's frames have stopped (the host's pause); the picture is one
// frame of the page's own loop, drawn from pools scattered afresh by a seeded
// random source, at a fixed scene time.
function stillPicture(mode, night) {
  return `(() => {
    let seed = 7;
    Math.random = () => {
      seed = (seed * 16807) % 2147483647;
      return (seed - 1) / 2147483646;
    };
    for (const pool of [...Object.values(modePools), sparkles]) for (const p of pool) p.reset(true);
    // The trees too, and the night layers painted from them.
    trees.splice(0, trees.length, new AruvelTree('left'), new AruvelTree('right'));
    nightLayers.cssWidth = -1;
    state.mode = ${JSON.stringify(mode)};
    state.showNight = ${night};
    // The pointer's push and wind as if it had never been reported.
    pointer.active = false;
    state.windX = 0.55;
    state.windY = 0.35;
    markAllDrawn();
    moveScene(5000, true);
    return true;
  })()`;
}

const PICTURES = [['magic', true], ['aruvel', false]];

async function picturesOn(path) {
  desktop = await startDesktop();
  app = await startPetalune(desktop, { extraEnv: path ? { PETALUNE_TEST_DRAWING_PATH: path } : {} });
  await app.click('停止');
  await waitFor(async () => (await app.pageState()).paused, { what: 'the page to pause' });
  const shots = [];
  const screen = { x: 0, y: 0, width: desktop.width, height: desktop.height };
  for (const [mode, night] of PICTURES) {
    await app.evaluate(stillPicture(mode, night));
    // The screen settles on the picture within a few frames.
    let previous = null;
    const shot = await waitFor(async () => {
      await sleep(500);
      const now = await screenshotRegion(desktop, screen);
      const still = previous !== null && now.rgb.equals(previous.rgb);
      previous = now;
      return still ? now : null;
    }, { timeout: 20000, interval: 0, what: `the picture of ${mode} to hold still` });
    shots.push(shot);
  }
  await app.stop();
  await desktop.stop();
  return shots;
}

test('the chosen drawing path shows the composited path\'s pixels', async () => {
  const composited = await picturesOn('composited');
  const chosen = await picturesOn(null);
  PICTURES.forEach(([mode, night], i) => {
    const a = composited[i].rgb;
    const b = chosen[i].rgb;
    let differing = 0;
    let largest = 0;
    for (let k = 0; k < a.length; k += 1) {
      const d = Math.abs(a[k] - b[k]);
      if (d > 0) differing += 1;
      largest = Math.max(largest, d);
    }
    assert.equal(differing, 0, `${mode}${night ? ' with the night sky' : ''}: ${differing} channel values differ, by up to ${largest}`);
  });
});
