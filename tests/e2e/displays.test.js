// The overlay follows the display: when the X server's screen changes size
// through RandR (a new resolution), the overlay is laid over it again and the
// page fits its canvas to the new size.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { startDesktop } = require('./desktop');
const { startPetalune } = require('./petalune');
const { run, waitFor } = require('./processes');
const { stopAfterEach } = require('./teardown');

let desktop;
let app;

stopAfterEach(() => [app, desktop]);

async function overlayFrame() {
  const found = await run('xdotool', ['search', '--onlyvisible', '--pid', String(await app.pid), '--name', '^Petalune$'],
    { env: desktop.env });
  const info = (await run('xwininfo', ['-id', found.stdout.trim().split('\n')[0]], { env: desktop.env })).stdout;
  const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
  return { x: field('Absolute upper-left X'), y: field('Absolute upper-left Y'), width: field('Width'), height: field('Height') };
}

test('the overlay is laid over the screen again after each change of its size', async () => {
  desktop = await startDesktop({ resizable: true });
  app = await startPetalune(desktop);
  assert.deepEqual(await overlayFrame(), { x: 0, y: 0, width: 1920, height: 1080 });

  // Smaller, then larger than at the start: the old frame would overhang
  // the screen, then leave part of it bare.
  for (const [width, height] of [[1280, 1024], [1600, 1200]]) {
    await run('xrandr', ['-s', `${width}x${height}`], { env: desktop.env });
    const frame = await waitFor(async () => {
      const now = await overlayFrame();
      return now.width === width && now.height === height ? now : null;
    }, { timeout: 15000, what: `the overlay to become ${width}x${height}` });
    assert.deepEqual(frame, { x: 0, y: 0, width, height });
    await waitFor(async () => {
      const [innerWidth, innerHeight] = await app.evaluate('[innerWidth, innerHeight]');
      return innerWidth === width && innerHeight === height;
    }, { timeout: 15000, what: `the page to be ${width}x${height}` });
  }
});
