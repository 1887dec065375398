// The program under KWin's Wayland session (KDE Plasma's compositor, here on
// its own, headless) with a native Wayland window (weston-eventdemo, which
// logs its clicks) on the left half and an X window (xev) on the right half.
// The program runs as a native Wayland client; its overlay is a layer
// surface, and the page learns the pointer's place from a KWin script.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { startKwin, startPointer, screenshot, loadKwinScript, runKwinScript, startStatusWatcher } = require('./session');
const { startNativeWindow, startXWindow, middle } = require('../common/scene');
const checks = require('../common/desk');
const { startPetalune } = require('../../e2e/petalune');
const { run, sleep, waitFor, stopProcess } = require('../../e2e/processes');

let session;
let watcher;
let pointer;
let app;
const clients = [];
let desk;
// A script of someone else's, loaded but left for its owner to start.
let pending;
const PENDING_RAN = 'petalune-test: the pending script ran';

// A KWin script run once for its effect (session.js gives it windows(),
// activate(window) and showDesktop(number) for KWin 5 and 6 alike).
const kwinScript = async (source) => (await runKwinScript(session, source)).unload();

// KWin places new windows itself; a script puts them side by side.
const tileWindows = (places) => kwinScript(`
  const places = ${JSON.stringify(places)};
  for (const window of windows()) {
    const place = places[window.caption];
    if (place) window.frameGeometry = place;
  }
`);

const showDesktop = (desktop) => kwinScript(`showDesktop(${desktop});`);

// Leaving full screen, KWin puts the window back where it placed it itself,
// so it is tiled again.
async function fullscreen(caption, on) {
  await kwinScript(`
    for (const window of windows()) {
      if (window.caption === ${JSON.stringify(caption)}) {
        window.fullScreen = ${on};
        if (${on}) activate(window);
      }
    }
  `);
  if (!on) await tileWindows(desk.windows);
}

test.before(async () => {
  session = await startKwin();
  const clicks = { EventDemo: startNativeWindow(clients, session), xbeneath: startXWindow(clients, session) };
  // Both windows mapped: xev has printed nothing yet, so ask X.
  await waitFor(async () => (await run('xdotool', ['search', '--name', '^xbeneath$'], { env: session.env, allowFailure: true })).ok,
    { what: 'the X window' });
  await sleep(1000);
  const half = session.width / 2;
  const windows = {
    EventDemo: { x: 0, y: 0, width: half, height: session.height },
    xbeneath: { x: half, y: 0, width: half, height: session.height },
  };
  await tileWindows(windows);
  pointer = await startPointer(session);
  watcher = await startStatusWatcher(session);
  pending = await loadKwinScript(session, `print(${JSON.stringify(PENDING_RAN)});`);
  app = await startPetalune(session, { bus: session.env.DBUS_SESSION_BUS_ADDRESS, user: session.user,
    settings: '{"night": false, "mode": "aruvel", "focus": "play"}' });
  desk = { session, app, pointer, windows, clicks, fullscreen, output: () => app.output(),
    screenshot: (region) => screenshot(session, region), showWorkspace: showDesktop };
});

test.after(async () => {
  await app?.stop();
  await pointer?.stop();
  await watcher?.stop();
  for (const child of clients) await stopProcess(child);
  await session?.stop();
});

// The tests run in this order, each from where the one before left off.
test('the overlay is a layer surface over the whole output, above native and X windows, also after they are clicked',
  () => checks.overlayAboveWindows(desk));

test('every click over a native or an X window reaches that window', () => checks.clicksReachWindows(desk));

test('the page follows the pointer over native and X windows, through the KWin script', async () => {
  for (const name of ['EventDemo', 'xbeneath']) {
    const { x, y } = middle(desk.windows[name]);
    await pointer.move(x, y);
    await waitFor(async () => {
      const seen = await app.evaluate('({ x: pointer.x, y: pointer.y, active: pointer.active })');
      return seen.x === x && seen.y === y && seen.active;
    }, { timeout: 10000, what: `the page's pointer to reach ${x},${y} over ${name}` });
  }
});

// KWin's start() runs every loaded script that is not running yet; the
// program runs its own script through the script's own object instead.
// (Run by the test afterwards, it shows in KWin's log.)
test('the program runs its own KWin script and no other', async () => {
  assert.doesNotMatch(session.log(), new RegExp(PENDING_RAN));
  await pending.run();
  await waitFor(() => session.log().includes(PENDING_RAN), { timeout: 5000, what: 'the pending script to run' });
});

test('the overlay stays on every virtual desktop', (t) => checks.overlayOnSecondWorkspace(desk, t, 'xbeneath'));

test('a full-screen native or X window hides the overlay until it leaves full screen', (t) => checks.fullScreenHidesOverlay(desk, t));

// KWin alone runs no StatusNotifierWatcher: Plasma's panel brings it, and
// its tray draws the registered items. With a watcher of the test's own in
// its place, the item registers as it would with Plasma's, and the menu that
// the tray would open works while the overlay is up.
test('the status item registers with the desktop\'s StatusNotifierWatcher and its menu acts', async () => {
  assert.ok(await app.findMenu());
  await waitFor(() => watcher.items().some((item) => item.startsWith(app.busName)),
    { timeout: 10000, what: `the item of ${app.busName} among ${watcher.items()}` });
  await app.click('Magic');
  await waitFor(async () => (await app.pageState()).mode === 'magic', { timeout: 10000, what: 'the page to switch to magic' });
});

test('the program has said nothing on standard error', () => checks.startedQuietly(desk));

// The script runs inside KWin: quitting takes it out again, so that KWin does
// not keep calling a program that is gone.
test('quitting unloads the KWin script that reports the pointer', async () => {
  const loaded = async () => (await run('gdbus', ['call', '--session', '--dest', 'org.kde.KWin', '--object-path', '/Scripting',
    '--method', 'org.kde.kwin.Scripting.isScriptLoaded', 'petalune-cursor'], { env: session.env })).stdout.includes('true');
  assert.ok(await loaded(), 'loaded while the program runs');
  app.click('終了', { allowFailure: true });
  assert.deepEqual(await app.exited(), { code: 0, signal: null });
  assert.equal(await loaded(), false);
});
