// The program under KWin's Wayland session (KDE Plasma's compositor, here on
// its own, headless) with a native Wayland window (weston-eventdemo, which
// logs its clicks) on the left half and an X window (xev) on the right half.
// The program runs as a native Wayland client; its overlay is a layer
// surface, and the page learns the pointer's place from a KWin script.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { startKwin, startPointer, screenshot, runKwinScript, startStatusWatcher } = require('./kwin');
const { startClient, clicksOf, petalPixels, whitePixels, below, middle, pointAt } = require('./scene');
const { startPetalune } = require('../e2e/petalune');
const { run, sleep, waitFor, stopProcess } = require('../e2e/processes');

let session;
let watcher;
let pointer;
let app;
const clients = [];

let nativeClicks;
let xClicks;
let windows;

// KWin places new windows itself; a script puts them side by side.
async function tileWindows() {
  const half = session.width / 2;
  windows = {
    EventDemo: { x: 0, y: 0, width: half, height: session.height },
    xbeneath: { x: half, y: 0, width: half, height: session.height },
  };
  const script = await runKwinScript(session, `
    const places = ${JSON.stringify(windows)};
    for (const window of workspace.clientList()) {
      const place = places[window.caption];
      if (place) window.frameGeometry = place;
    }
  `);
  await script.unload();
}

test.before(async () => {
  session = await startKwin();
  const nativeEnv = { ...session.env };
  delete nativeEnv.DISPLAY;
  nativeClicks = startClient(clients, 'stdbuf', ['-oL', 'weston-eventdemo', '--log-button'], nativeEnv);
  xClicks = startClient(clients, 'stdbuf', ['-oL', 'xev', '-event', 'button', '-name', 'xbeneath'], session.env);
  // Both windows mapped: xev has printed nothing yet, so ask X.
  await waitFor(async () => (await run('xdotool', ['search', '--name', '^xbeneath$'], { env: session.env, allowFailure: true })).ok,
    { what: 'the X window' });
  await sleep(1000);
  await tileWindows();
  pointer = await startPointer(session);
  watcher = await startStatusWatcher(session);
  app = await startPetalune(session, { bus: session.env.DBUS_SESSION_BUS_ADDRESS, user: session.user,
    settings: '{"night": false, "mode": "aruvel", "focus": "play"}' });
});

test.after(async () => {
  await app?.stop();
  await pointer?.stop();
  await watcher?.stop();
  for (const child of clients) await stopProcess(child);
  await session?.stop();
});

const petalsOver = (name) => waitFor(async () => petalPixels(await screenshot(session, below(windows[name]))) > 20,
  { timeout: 30000, interval: 500, what: `petals drawn over ${name}` });

test('the overlay is a layer surface over the whole output, above native and X windows, also after they are clicked', async () => {
  const xWindows = await run('xdotool', ['search', '--pid', String(await app.pid)], { env: session.env, allowFailure: true });
  assert.equal(xWindows.stdout.trim(), '');
  assert.deepEqual(await app.evaluate('[innerWidth, innerHeight]'), [session.width, session.height]);
  await petalsOver('EventDemo');
  await petalsOver('xbeneath');
  for (const name of ['EventDemo', 'xbeneath']) {
    await pointAt(pointer, middle(windows[name]));
    await pointer.click();
  }
  await petalsOver('EventDemo');
  await petalsOver('xbeneath');
});

const counters = {
  EventDemo: () => clicksOf(nativeClicks.output(), /state: pressed/g),
  xbeneath: () => clicksOf(xClicks.output(), /ButtonPress/g),
};

test('every click over a native or an X window reaches that window', async () => {
  for (const [name, clicks] of Object.entries(counters)) {
    const before = clicks();
    await pointAt(pointer, middle(windows[name]));
    for (let i = 0; i < 3; i += 1) await pointer.click();
    await waitFor(() => clicks() >= before + 3,
      { timeout: 10000, what: `${name} to see all three clicks (${before} before, ${clicks()} now)` });
  }
});

test('the page follows the pointer over native and X windows, through the KWin script', async () => {
  for (const name of ['EventDemo', 'xbeneath']) {
    const { x, y } = middle(windows[name]);
    await pointer.move(x, y);
    await waitFor(async () => {
      const seen = await app.evaluate('({ x: pointer.x, y: pointer.y, active: pointer.active })');
      return seen.x === x && seen.y === y && seen.active;
    }, { timeout: 10000, what: `the page's pointer to reach ${x},${y} over ${name}` });
  }
});

test('the overlay stays on every virtual desktop', async (t) => {
  const switchTo = async (desktop) => (await runKwinScript(session, `
    workspace.desktops = 2;
    workspace.currentDesktop = ${desktop};
  `)).unload();
  t.after(() => switchTo(1));
  assert.ok(whitePixels(await screenshot(session, below(windows.xbeneath))) > 1000, 'xev shows before the switch');
  await switchTo(2);
  // An empty desktop (xev's white window is gone): whatever is pink there is
  // the overlay's.
  const whole = { x: 0, y: 0, width: session.width, height: session.height };
  await waitFor(async () => whitePixels(await screenshot(session, below(windows.xbeneath))) === 0,
    { timeout: 10000, what: 'the other desktop to show' });
  await waitFor(async () => petalPixels(await screenshot(session, whole)) > 20,
    { timeout: 15000, interval: 500, what: 'petals on the second desktop' });
});

async function fullscreen(caption, on) {
  const script = await runKwinScript(session, `
    for (const window of workspace.clientList()) {
      if (window.caption === ${JSON.stringify(caption)}) {
        window.fullScreen = ${on};
        if (${on}) workspace.activeClient = window;
      }
    }
  `);
  await script.unload();
}

test('a full-screen native or X window hides the overlay until it leaves full screen', async (t) => {
  const whole = { x: 0, y: 0, width: session.width, height: session.height };
  for (const name of ['EventDemo', 'xbeneath']) {
    t.after(() => fullscreen(name, false));
    await fullscreen(name, true);
    // It is full screen and in front: a click at the output's left edge (the
    // X window's was the right half) reaches it. Under sway eventdemo keeps
    // its old size at the output's corner, over a black backdrop.
    const before = counters[name]();
    await pointAt(pointer, { x: 40, y: session.height / 2 });
    await pointer.click();
    await waitFor(() => counters[name]() > before, { timeout: 10000, what: `full-screen ${name} to see a click at the left edge` });
    for (let i = 0; i < 3; i += 1) {
      assert.equal(petalPixels(await screenshot(session, whole)), 0, `no petal over full-screen ${name}`);
      await sleep(300);
    }
    await fullscreen(name, false);
    await tileWindows();
    await petalsOver(name);
  }
});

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
