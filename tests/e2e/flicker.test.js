// Every frame the screen shows of the overlay is a whole frame of the page:
// never one half drawn (part of the last frame and part of the next, or part
// of a frame and part of the desktop) and never blank. The page draws a
// known picture, the whole window in one colour that changes every frame;
// many screenshots must each show one of the two colours, everywhere: of the
// composited screen, as the user sees it, and of the overlay window's own
// contents, which the compositor may read at any moment.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { startDesktop, screenshotRegion, screenshotWindow } = require('./desktop');
const { startPetalune } = require('./petalune');
const { run, sleep, waitFor } = require('./processes');
const { stopAfterEach } = require('./teardown');

const COLOURS = { red: [255, 0, 0], blue: [0, 0, 255] };
const SHOTS = 50; // of each kind
const GRID = { columns: 24, rows: 14 };

let desktop;
let app;
stopAfterEach(() => [app, desktop]);

// The page's own frames stop (paused), and a loop of the test's draws the
// picture through the same canvas, once per frame.
const DRAW_PICTURE = `(() => {
  const canvas = document.getElementById('aruvel-canvas');
  const context = canvas.getContext('2d');
  window.__pictureFrames = 0;
  const draw = () => {
    window.__pictureFrames += 1;
    context.setTransform(1, 0, 0, 1, 0, 0);
    context.clearRect(0, 0, canvas.width, canvas.height);
    context.fillStyle = window.__pictureFrames % 2 === 0 ? 'rgb(${COLOURS.red})' : 'rgb(${COLOURS.blue})';
    context.fillRect(0, 0, canvas.width, canvas.height);
    requestAnimationFrame(draw);
  };
  requestAnimationFrame(draw);
  return true;
})()`;

// The colour at each point of a grid over the shot, by name, or the colour
// itself where it is neither of the picture's.
function sampleGrid(shot) {
  const seen = [];
  for (let row = 0; row < GRID.rows; row += 1) {
    for (let column = 0; column < GRID.columns; column += 1) {
      const x = Math.floor(((column + 0.5) * shot.width) / GRID.columns);
      const y = Math.floor(((row + 0.5) * shot.height) / GRID.rows);
      const i = (y * shot.width + x) * 3;
      const pixel = [shot.rgb[i], shot.rgb[i + 1], shot.rgb[i + 2]];
      const name = Object.keys(COLOURS).find((key) => COLOURS[key].every((v, k) => v === pixel[k]));
      seen.push(name ?? `rgb(${pixel})`);
    }
  }
  return seen;
}

async function overlayWindowId() {
  const result = await run('xdotool', ['search', '--onlyvisible', '--pid', String(await app.pid), '--name', '^Petalune$'],
    { env: desktop.env });
  return result.stdout.trim().split('\n')[0];
}

test('no screenshot shows a frame half drawn or an empty overlay', async () => {
  desktop = await startDesktop();
  app = await startPetalune(desktop);
  await app.click('停止');
  await waitFor(async () => (await app.pageState()).paused, { what: 'the page to pause' });
  await app.evaluate(DRAW_PICTURE);
  await waitFor(async () => (await app.evaluate('window.__pictureFrames')) > 3, { what: 'the picture to be drawn' });
  await sleep(500);
  const framesBefore = await app.evaluate('window.__pictureFrames');
  const screen = { x: 0, y: 0, width: desktop.width, height: desktop.height };
  const overlay = await overlayWindowId();
  const shots = [
    ['screen', () => screenshotRegion(desktop, screen)],
    ['window', () => screenshotWindow(desktop, overlay, screen)],
  ];
  const bad = [];
  const shown = new Set();
  for (let shot = 0; shot < SHOTS; shot += 1) {
    for (const [kind, take] of shots) {
      const seen = sampleGrid(await take());
      const colours = new Set(seen);
      for (const colour of colours) shown.add(`${kind} ${colour}`);
      if (colours.size !== 1 || !(seen[0] in COLOURS)) bad.push(`${kind} shot ${shot}: ${[...colours].join(', ')}`);
    }
  }
  const frames = (await app.evaluate('window.__pictureFrames')) - framesBefore;
  assert.ok(frames > SHOTS / 4, `the picture changed often enough meanwhile (${frames} frames)`);
  for (const [kind] of shots) {
    assert.ok(shown.has(`${kind} red`) && shown.has(`${kind} blue`), `the ${kind} shots caught both colours`);
  }
  assert.deepEqual(bad, [], 'every screenshot shows one whole frame');
});
