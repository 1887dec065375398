// The overlay on a monitor at scale 2 (3840 × 2160 device pixels), where the
// shell lays monitors out in logical pixels and XWayland scales natively
// (GNOME 48 and 50): X clients see device pixels while the shell speaks in
// logical ones. The page must measure the monitor in CSS pixels of normal
// size (device pixels divided by the scale), cover all of it, and hear of
// the pointer where it is. (GNOME 43 keeps device pixels everywhere at
// scale 2: nothing to tell apart there.)
'use strict';

const test = require('node:test');
const { APPINDICATOR } = require('./session');
const { waitFor } = require('../../e2e/processes');
const { EXTENSION } = require('./extension-files');
const { withSession, movingPixels } = require('./harness');

const SCALE = 2;
const MONITOR = { width: 3840, height: 2160 };

test('GNOME wayland at scale 2: the page is the monitor in normal-sized CSS pixels, covers it, and follows the pointer', async (t) => {
  const setup = { kind: 'wayland', extensions: [APPINDICATOR, EXTENSION], monitor: MONITOR, scale: SCALE };
  await withSession(setup, async ({ session, pointer, start, layout }) => {
    if (layout !== 'logical') {
      t.skip(`this GNOME keeps device pixels at scale ${SCALE}`);
      return;
    }
    const app = await start.petalune();
    const expected = [MONITOR.width / SCALE, MONITOR.height / SCALE, SCALE];
    await waitFor(async () => {
      const [width, height, ratio] = await app.evaluate('[innerWidth, innerHeight, devicePixelRatio]');
      // The window reaches a row below the monitor on GNOME (see the
      // overlay window), which the page may count.
      return width === expected[0] && height - expected[1] <= 1 && ratio === expected[2];
    }, { timeout: 20000, what: `a page of ${expected.join(' × ')} (CSS pixels, pixel ratio)` });

    // Blossoms in each corner of the monitor, in device pixels.
    const quarter = { width: MONITOR.width / 2, height: MONITOR.height / 2 };
    for (const [x, y] of [[0, 0], [quarter.width, 0], [0, quarter.height], [quarter.width, quarter.height]]) {
      const region = { x, y: Math.max(y, 100), width: quarter.width, height: quarter.height - 100 };
      await waitFor(async () => (await movingPixels(session, region)) > 200,
        { timeout: 20000, interval: 0, what: `blossoms in the quarter at ${x}, ${y}` });
    }

    // The pointer, put at device pixels (the pointer tool moves in the
    // shell's logical ones), reaches the page at those divided by the scale.
    for (const [x, y] of [[960, 540], [3000, 1800]]) {
      await pointer.move(x / SCALE, y / SCALE);
      let seen = [];
      await waitFor(async () => {
        seen = await app.evaluate('[pointer.x, pointer.y]');
        return seen[0] === x / SCALE && seen[1] === y / SCALE;
      }, { timeout: 5000, what: `the page's pointer at ${x / SCALE}, ${y / SCALE}` })
        .catch((error) => { throw new Error(`${error.message}; it is at ${seen}`); });
    }
  });
});
