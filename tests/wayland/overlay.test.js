// The program in a Wayland session that offers layer-shell: sway on its
// headless backend with a native Wayland window (weston-eventdemo, which logs
// its clicks) on the left half and an X window (xev) on the right half. The
// program runs as a native Wayland client; its overlay is a layer surface.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { startSway, startPointer, screenshot, swayWindows } = require('./sway');
const { startClient, clicksOf, petalPixels, whitePixels, below, middle, pointAt } = require('./scene');
const { startPetalune } = require('../e2e/petalune');
const { run, sleep, waitFor, stopProcess } = require('../e2e/processes');

let session;
let pointer;
let app;
const clients = [];

let nativeClicks;
let xClicks;
let windows;

test.before(async () => {
  session = await startSway();
  const nativeEnv = { ...session.env };
  delete nativeEnv.DISPLAY;
  nativeClicks = startClient(clients, 'stdbuf', ['-oL', 'weston-eventdemo', '--log-button'], nativeEnv);
  await waitFor(async () => (await swayWindows(session)).EventDemo, { what: 'the native window' });
  xClicks = startClient(clients, 'stdbuf', ['-oL', 'xev', '-event', 'button', '-name', 'xbeneath'], session.env);
  windows = await waitFor(async () => {
    const found = await swayWindows(session);
    return found.xbeneath && found.EventDemo.width < session.width ? found : null;
  }, { what: 'sway to tile both windows' });
  pointer = await startPointer(session);
  app = await startPetalune(session, { settings: '{"night": false, "mode": "aruvel", "focus": "play"}' });
});

test.after(async () => {
  await app?.stop();
  await pointer?.stop();
  for (const child of clients) await stopProcess(child);
  await session?.stop();
});

const petalsOver = (name) => waitFor(async () => petalPixels(await screenshot(session, below(windows[name]))) > 20,
  { timeout: 30000, interval: 500, what: `petals drawn over ${name}` });

test('the overlay is a layer surface over the whole output, above native and X windows, also after they are clicked', async () => {
  // Not an X client: XWayland holds no window of the program.
  const xWindows = await run('xdotool', ['search', '--pid', String(await app.pid)], { env: session.env, allowFailure: true });
  assert.equal(xWindows.stdout.trim(), '');
  assert.deepEqual(await app.evaluate('[innerWidth, innerHeight]'), [session.width, session.height]);
  await petalsOver('EventDemo');
  await petalsOver('xbeneath');
  // Clicking a window focuses and raises it; the overlay stays above both.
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
    await waitFor(() => clicks() >= before + 3, { timeout: 10000, what: `${name} to see all three clicks (${before} before, ${clicks()} now)` });
  }
});

// A hidden Wayland window loses its surface; the one made when it is shown
// again takes input everywhere until the empty input region is set anew.
test('after the overlay is hidden and shown again, clicks still pass through it', async () => {
  await app.hideAndShowOverlay();
  await petalsOver('EventDemo');
  const before = counters.EventDemo();
  await pointAt(pointer, middle(windows.EventDemo));
  await pointer.click();
  await waitFor(() => counters.EventDemo() > before, { timeout: 10000, what: 'EventDemo to see the click' });
});

test('the overlay stays on every workspace', async (t) => {
  t.after(() => run('swaymsg', ['workspace', '1'], { env: session.env }));
  assert.ok(whitePixels(await screenshot(session, below(windows.xbeneath))) > 1000, 'xev shows before the switch');
  await run('swaymsg', ['workspace', '2'], { env: session.env });
  // An empty workspace (xev's white window is gone): whatever is pink there is
  // the overlay's.
  const whole = { x: 0, y: 0, width: session.width, height: session.height };
  await waitFor(async () => whitePixels(await screenshot(session, below(windows.xbeneath))) === 0,
    { timeout: 10000, what: 'the other workspace to show' });
  await waitFor(async () => petalPixels(await screenshot(session, whole)) > 20,
    { timeout: 15000, interval: 500, what: 'petals on the second workspace' });
});

async function fullscreen(title, on) {
  await run('swaymsg', [`[title="${title}"]`, 'focus'], { env: session.env });
  await run('swaymsg', [`[title="${title}"]`, 'fullscreen', on ? 'enable' : 'disable'], { env: session.env });
}

test('a full-screen native or X window hides the overlay until it leaves full screen', async (t) => {
  const whole = { x: 0, y: 0, width: session.width, height: session.height };
  for (const name of ['EventDemo', 'xbeneath']) {
    t.after(() => fullscreen(name, false));
    await fullscreen(name, true);
    // Several frames apart: petals fall all the time, so one empty frame
    // would prove little.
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
    await petalsOver(name);
  }
});

// sway tells a client nothing of the pointer (its IPC neither), and the
// overlay's surface takes no input: the page gets no positions at all rather
// than a stale or made-up one, and its petals do not react to the pointer.
test('without a pointer source the page gets no pointer positions', async () => {
  const { x, y } = middle(windows.EventDemo);
  await pointer.move(x, y);
  await pointer.click();
  await sleep(1000);
  const seen = await app.evaluate('({ x: pointer.x, y: pointer.y, active: pointer.active })');
  assert.deepEqual(seen, { x: session.width / 2, y: session.height / 2, active: false });
});
