// The program under the real GNOME Shell (43, and 48 and 50 in their
// releases' roots): on Wayland (the overlay through XWayland, with
// Petalune's extension enabled, and without it) and on Xorg where the
// release has it.
// Every test starts a session of its own. Windows that log their clicks
// tell whether a click passed through the overlay; the page hook tells
// where the page thinks the pointer is; screenshots tell what is drawn.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { userRun, APPINDICATOR } = require('./session');
const { leaveOverview, overviewActive, startClickWindow, screenshot, SUPER, PAGE_DOWN } = require('./clients');
const { run, sleep, waitFor } = require('../../e2e/processes');

const { EXTENSION } = require('./extension-files');
const { SESSIONS, BELOW_TOP_BAR, withSession, drawnPixels, movingPixels, movingArea, overlayDrawsOver, xWindowRect } = require('./harness');

// The menu's background under a point, between two rows.
function menuGrey(shot, x, y) {
  const i = (y * shot.width + x) * 3;
  const [r, g, b] = shot.rgb.subarray(i, i + 3);
  return r > 30 && r < 70 && Math.abs(r - g) < 6 && Math.abs(r - b) < 6;
}

// The status icon in the top bar: the blossom's pink pixels there that stay
// put between two screenshots while the petals move.
async function findStatusIcon(session) {
  const pink = (shot) => {
    const set = new Set();
    for (let y = 2; y < 30; y += 1) {
      for (let x = 1200; x < session.width; x += 1) {
        const i = (y * shot.width + x) * 3;
        const [r, g, b] = shot.rgb.subarray(i, i + 3);
        if (r > 180 && r - g > 40 && b > 100) set.add(x * 100 + y);
      }
    }
    return set;
  };
  return waitFor(async () => {
    const first = pink(await screenshot(session));
    await sleep(300);
    const second = pink(await screenshot(session));
    const xs = [...first].filter((p) => second.has(p)).map((p) => Math.floor(p / 100)).sort((a, b) => a - b);
    return xs.length >= 10 ? { x: xs[Math.floor(xs.length / 2)], y: 16 } : null;
  }, { timeout: 30000, interval: 500, what: 'the status icon in the top bar' });
}

for (const setup of SESSIONS) {
  const { kind } = setup;

  test(`GNOME ${kind}: clicks pass to a native window, an X window and the top bar; the page follows the pointer; every workspace shows the blossoms`, async () => {
    await withSession(setup, async ({ session, pointer, start }) => {
      const native = await start.window({ title: 'native-clicks', how: 'maximized' });
      // Kept above: the shell may map a newer window below the focused one.
      const xWindow = await startClickWindow(session, { native: false, title: 'x-clicks', how: 'above' });
      const app = await start.petalune();
      const xRect = await xWindowRect(session, 'x-clicks');
      await overlayDrawsOver(session, BELOW_TOP_BAR);

      // Over the native window, away from the X window.
      const nativeSpot = { x: xRect.x > 400 ? 150 : session.width - 150, y: session.height - 150 };
      await pointer.move(nativeSpot.x, nativeSpot.y);
      await pointer.click();
      await waitFor(() => native.presses() === 1, { timeout: 5000, what: 'the click on the native window' });
      // The page learns of the pointer over the native window too.
      for (const [x, y] of [[nativeSpot.x, nativeSpot.y], [nativeSpot.x + 60, nativeSpot.y - 90]]) {
        await pointer.move(x, y);
        await waitFor(async () => {
          const [px, py] = await app.evaluate('[pointer.x, pointer.y]');
          return px === x && py === y;
        }, { timeout: 5000, what: `the page's pointer at ${x}, ${y}` });
      }

      if (kind === 'wayland') {
        // The extension tells the pointer only to the program that claimed
        // its overlay, not to any client of the bus.
        const asked = await userRun(session, 'gdbus', ['call', '--session', '--dest', 'com.petalune.Shell',
          '--object-path', '/com/petalune/Shell', '--method', 'com.petalune.Shell1.Pointer'], { allowFailure: true });
        assert.match(asked.stderr, /NotClaimed/);
      }

      await pointer.move(xRect.x + xRect.width / 2, xRect.y + xRect.height / 2);
      await pointer.click();
      await waitFor(() => xWindow.presses() === 1, { timeout: 5000, what: 'the click on the X window' });
      await xWindow.stop();

      // The Activities button, at the top bar's left end.
      assert.equal(await overviewActive(session), false);
      await pointer.move(40, 14);
      await pointer.click();
      await waitFor(() => overviewActive(session), { timeout: 5000, what: 'the overview opened by the top bar' });
      assert.equal(native.presses(), 1, 'no click reached the native window by mistake');

      // The next workspace (empty): the windows are gone, the blossoms are not.
      await leaveOverview(session, pointer);
      await pointer.key(SUPER, PAGE_DOWN);
      await waitFor(async () => drawnPixels(await screenshot(session), BELOW_TOP_BAR) > 0.9 * 1920 * 900,
        { timeout: 10000, interval: 500, what: 'the switch to the next workspace' });
      await waitFor(async () => (await movingPixels(session, BELOW_TOP_BAR)) > 200,
        { timeout: 10000, interval: 0, what: 'blossoms falling on the next workspace' });
    });
  });

  test(`GNOME ${kind}: the blossoms fall beneath the top bar, which stays; the status menu opens by mouse while they fall, and its entries work`, async () => {
    await withSession(setup, async ({ session, pointer, start }) => {
      // Not maximized: a maximized window would keep the shell from taking
      // an overlay the size of the monitor for a full-screen window, which
      // hides the top bar.
      await start.window({ title: 'beneath' });
      const app = await start.petalune();
      await waitFor(async () => (await movingPixels(session, BELOW_TOP_BAR)) > 200,
        { timeout: 30000, interval: 0, what: 'blossoms falling' });
      // The blossoms fall beneath the top bar, not over it: nothing moves
      // there (the clock in the middle left out) while they move below.
      const topBar = [{ x: 200, y: 0, width: 650, height: 30 }, { x: 1070, y: 0, width: 630, height: 30 }];
      for (let i = 0; i < 3; i += 1) {
        await waitFor(async () => (await movingPixels(session, BELOW_TOP_BAR)) > 200,
          { timeout: 10000, interval: 0, what: 'blossoms falling' });
        for (const part of topBar) assert.equal(await movingPixels(session, part), 0, 'nothing moving on the top bar');
      }
      const icon = await findStatusIcon(session);
      await pointer.move(icon.x, icon.y);
      await pointer.click();
      // The menu drops below the icon, in the theme's dark grey; "Magic" is
      // its eighth row (measured on GNOME 43's default theme; 48's and 50's
      // place it alike).
      await waitFor(async () => menuGrey(await screenshot(session), icon.x, 322),
        { timeout: 15000, interval: 300, what: 'the status menu to open' });
      await pointer.move(icon.x, 305);
      await pointer.click();
      await waitFor(async () => (await app.evaluate('state.mode')) === 'magic',
        { timeout: 5000, what: 'the mode chosen in the menu' });
      assert.match(app.readSettings(), /"mode": "magic"/);
    });
  });

  test(`GNOME ${kind}: a full-screen ${kind === 'wayland' ? 'native ' : ''}window hides the overlay`, async () => {
    await withSession(setup, async ({ session, start }) => {
      await start.window({ title: 'beneath', how: 'maximized' });
      await start.petalune();
      await overlayDrawsOver(session, BELOW_TOP_BAR);
      await start.window({ title: 'full-screen', how: 'fullscreen' });
      // Nothing but the full-screen window, a few times over.
      await waitFor(async () => drawnPixels(await screenshot(session), { x: 0, y: 0, width: 1920, height: 1080 }) === 0,
        { timeout: 10000, interval: 500, what: 'the overlay to hide' });
      for (let i = 0; i < 3; i += 1) {
        await sleep(700);
        assert.equal(drawnPixels(await screenshot(session), { x: 0, y: 0, width: 1920, height: 1080 }), 0);
      }
    });
  });
}

test('GNOME wayland without the extension: no overlay, no click caught, one line naming the fix; the overlay follows the extension as it comes and goes', async () => {
  await withSession({ kind: 'wayland', extensions: [APPINDICATOR] }, async ({ session, pointer, start }) => {
    const native = await start.window({ title: 'native-clicks', how: 'maximized' });
    const xWindow = await startClickWindow(session, { native: false, title: 'x-clicks', how: 'above' });
    const app = await start.petalune();
    const xRect = await xWindowRect(session, 'x-clicks');
    const hint = `gnome-extensions enable ${EXTENSION}`;
    await waitFor(() => app.output().includes(hint), { timeout: 10000, what: 'the line naming the fix' });
    const clear = { x: xRect.x + xRect.width + 40, y: 100, width: 600, height: 800 };

    const clicksPass = async (expected) => {
      await pointer.move(clear.x + 300, clear.y + 400);
      await pointer.click();
      await waitFor(() => native.presses() === expected, { timeout: 5000, what: 'the click on the native window' });
    };
    await clicksPass(1);
    await pointer.move(xRect.x + xRect.width / 2, xRect.y + xRect.height / 2);
    await pointer.click();
    await waitFor(() => xWindow.presses() === 1, { timeout: 5000, what: 'the click on the X window' });
    await pointer.move(40, 14);
    await pointer.click();
    await waitFor(() => overviewActive(session), { timeout: 5000, what: 'the overview opened by the top bar' });
    await leaveOverview(session, pointer);
    await sleep(3000);
    assert.equal(drawnPixels(await screenshot(session), clear), 0, 'no overlay drawn');

    // Enabled while the program runs: the overlay shows, clicks still pass.
    await userRun(session, 'gnome-extensions', ['enable', EXTENSION]);
    await overlayDrawsOver(session, clear);
    await clicksPass(2);
    // And gone again: hidden, and the line said again.
    await userRun(session, 'gnome-extensions', ['disable', EXTENSION]);
    await waitFor(async () => drawnPixels(await screenshot(session), clear) === 0,
      { timeout: 10000, interval: 500, what: 'the overlay to hide' });
    await clicksPass(3);
    assert.equal(app.output().split(hint).length - 1, 2);
    await xWindow.stop();
  });
});

// The extension turned off while the program cannot answer (stopped, say):
// the window it gives back must not catch clicks, though nobody hides it.
test('GNOME wayland: the extension turned off leaves no window that catches clicks, even with the program stopped', async () => {
  await withSession({ kind: 'wayland', extensions: [APPINDICATOR, EXTENSION] }, async ({ session, pointer, start }) => {
    const native = await start.window({ title: 'native-clicks', how: 'maximized' });
    const app = await start.petalune();
    await overlayDrawsOver(session, BELOW_TOP_BAR);
    const pid = await app.pid;
    process.kill(pid, 'SIGSTOP');
    try {
      await userRun(session, 'gnome-extensions', ['disable', EXTENSION]);
      await sleep(1000);
      for (const [x, y, presses] of [[700, 500, 1], [1300, 700, 2]]) {
        await pointer.move(x, y);
        await pointer.click();
        await waitFor(() => native.presses() === presses, { timeout: 5000, what: `the click at ${x},${y} on the native window` });
      }
    } finally {
      process.kill(pid, 'SIGCONT');
    }
  });
});

// Started without the environment's word that this is GNOME (a service, a
// cleaned-up terminal), the program asks the compositor and its session bus,
// and the overlay shows as usual.
test('GNOME wayland without XDG_CURRENT_DESKTOP: recognised all the same, the overlay shows', async () => {
  await withSession({ kind: 'wayland', extensions: [APPINDICATOR, EXTENSION] }, async ({ session, start }) => {
    await start.window({ title: 'beneath', how: 'maximized' });
    const app = await start.petalune({ extraEnv: { XDG_CURRENT_DESKTOP: '' } });
    await overlayDrawsOver(session, BELOW_TOP_BAR);
    assert.doesNotMatch(app.output(), /overlay is (not shown|hidden)/);
  });
});

const BELOW_NOTIFICATIONS = { x: 0, y: 300, width: 1920, height: 700 };

// A Wayland desktop the program knows no click-through way for (here GNOME's
// compositor, with neither the environment nor the session bus saying that
// it is GNOME Shell): the overlay is never shown, the status item stays,
// and the one line says what to do.
test('an unknown Wayland desktop: no overlay, no click caught, the status item and one line on stderr', async () => {
  await withSession({ kind: 'wayland', extensions: [APPINDICATOR, EXTENSION] }, async ({ session, pointer, start }) => {
    const native = await start.window({ title: 'native-clicks', how: 'maximized' });
    const bus = start.client('dbus-daemon', ['--session', '--nofork', '--print-address']);
    const address = await waitFor(() => bus.output().split('\n')[0], { what: 'a session bus of its own' });
    const app = await start.petalune({ extraEnv: { XDG_CURRENT_DESKTOP: 'Unknown', DBUS_SESSION_BUS_ADDRESS: address },
      waitForMenu: false });
    await waitFor(() => /overlay is not shown.*X11 session/.test(app.output()),
      { timeout: 10000, what: 'the line on standard error' });
    await pointer.move(900, 600);
    await pointer.click();
    await waitFor(() => native.presses() === 1, { timeout: 5000, what: 'the click on the native window' });
    await sleep(3000);
    // Nothing falls over the native window. Below the shell's notifications:
    // with no status notifier watcher on its bus the program's status item
    // is a tray icon window, and the shell may announce that window as
    // ready in a banner under the top bar.
    const moved = await movingArea(session, BELOW_NOTIFICATIONS);
    assert.equal(moved.count, 0, `no blossoms falling (what changed: ${JSON.stringify(moved)})`);
    // And the page draws nothing, wherever it would be.
    await app.countFrames();
    const frames = await app.frameCount();
    await sleep(1000);
    assert.equal(await app.frameCount(), frames, 'no frame drawn');
    assert.equal(app.output().match(/overlay is not shown/g).length, 1);
    assert.ok(await app.findMenu(), 'the status item is still there');
  });
});
