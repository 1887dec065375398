// A window claimed from Petalune's extension is taken over whichever comes
// first, the claim or the window on screen: the program claims before it
// shows its overlay, but a window already shown is claimed when the
// extension comes back (after an update, a restart of the shell's
// extensions, or on GNOME on Xorg). Taken over, the window is still drawn
// (the extension shows a copy of it) and a click over it reaches the window
// beneath. A small X client stands in for the program, so that each order
// can be forced.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { APPINDICATOR } = require('./session');
const { screenshot } = require('./clients');
const { waitFor } = require('../../e2e/processes');
const { buildTool } = require('../common/tools');
const { EXTENSION } = require('./extension-files');
const { withSession } = require('./harness');

const CLAIMED = { x: 500, y: 300, width: 400, height: 300 };
const MAGENTA = [255, 0, 255];

function magentaPixels(shot, { x, y, width, height }) {
  let count = 0;
  for (let row = y; row < y + height; row += 1) {
    for (let col = x; col < x + width; col += 1) {
      const i = (row * shot.width + col) * 3;
      if (MAGENTA.every((value, c) => Math.abs(shot.rgb[i + c] - value) < 24)) count += 1;
    }
  }
  return count;
}

test('GNOME wayland: a claimed window is taken over whether the claim or the window comes first', async () => {
  const tool = await buildTool('claiming-window',
    { sources: [path.join(__dirname, 'tools', 'claiming_window.c')], packages: ['gio-2.0', 'x11'] });
  await withSession({ kind: 'wayland', extensions: [APPINDICATOR, EXTENSION] }, async ({ pointer, start, session }) => {
    const native = await start.window({ title: 'beneath', how: 'maximized' });
    let clicks = 0;
    for (const order of ['claim-first', 'map-first']) {
      const claiming = start.client(tool, [order, ...Object.values(CLAIMED).map(String)],
        { env: { GDK_BACKEND: 'x11' } });
      await waitFor(() => /claimed/.test(claiming.output()) && /mapped/.test(claiming.output()),
        { timeout: 20000, what: `the ${order} window: ${claiming.output()}${claiming.errors()}` });
      // Still drawn, by the extension's copy.
      await waitFor(async () => magentaPixels(await screenshot(session), CLAIMED) > 0.9 * CLAIMED.width * CLAIMED.height,
        { timeout: 10000, interval: 500, what: `the ${order} window on screen` });
      // And the click goes to the window beneath.
      await pointer.move(CLAIMED.x + CLAIMED.width / 2, CLAIMED.y + CLAIMED.height / 2);
      await pointer.click();
      clicks += 1;
      await waitFor(() => native.presses() === clicks, { timeout: 5000, what: `the click through the ${order} window` });
      claiming.child.stdin.end();
      await claiming.stop();
    }
    assert.equal(native.presses(), 2);
  });
});
