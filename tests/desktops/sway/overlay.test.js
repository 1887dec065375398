// The program in a Wayland session that offers layer-shell: sway on its
// headless backend with a native Wayland window (weston-eventdemo, which logs
// its clicks) on the left half and an X window (xev) on the right half. The
// program runs as a native Wayland client; its overlay is a layer surface.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { startSway, startPointer, screenshot, swayWindows } = require('./session');
const { startNativeWindow, startXWindow, middle, pointAt } = require('../common/scene');
const checks = require('../common/desk');
const { startPetalune } = require('../../e2e/petalune');
const { run, sleep, waitFor, stopProcess } = require('../../e2e/processes');

let session;
let pointer;
let app;
const clients = [];
let desk;

const sway = (...command) => run('swaymsg', command, { env: session.env });

test.before(async () => {
  session = await startSway();
  // Started one after the other, so that sway tiles eventdemo on the left.
  const clicks = { EventDemo: startNativeWindow(clients, session) };
  await waitFor(async () => (await swayWindows(session)).EventDemo, { what: 'the native window' });
  clicks.xbeneath = startXWindow(clients, session);
  const { EventDemo, xbeneath } = await waitFor(async () => {
    const found = await swayWindows(session);
    return found.xbeneath && found.EventDemo.width < session.width ? found : null;
  }, { what: 'sway to tile both windows' });
  pointer = await startPointer(session);
  app = await startPetalune(session, { settings: '{"night": false, "mode": "aruvel", "focus": "play"}', ownLog: true });
  desk = {
    session, app, pointer, clicks, output: () => app.programOutput(),
    windows: { EventDemo, xbeneath },
    screenshot: (region) => screenshot(session, region),
    showWorkspace: (number) => sway('workspace', String(number)),
    fullscreen: async (title, on) => {
      await sway(`[title="${title}"]`, 'focus');
      await sway(`[title="${title}"]`, 'fullscreen', on ? 'enable' : 'disable');
    },
  };
});

test.after(async () => {
  await app?.stop();
  await pointer?.stop();
  for (const child of clients) await stopProcess(child);
  await session?.stop();
});

// The tests run in this order, each from where the one before left off.

// No panel runs here: the program notes once that nobody shows its status
// item, and GTK has no complaint about the tray icon a Wayland client cannot
// have.
test('the program starts quietly, with only the note that no panel shows its status item',
  () => checks.startedQuietly(desk, [/^Petalune: no panel shows the status item /]));

test('the overlay is a layer surface over the whole output, above native and X windows, also after they are clicked',
  () => checks.overlayAboveWindows(desk));

test('every click over a native or an X window reaches that window', () => checks.clicksReachWindows(desk));

// A hidden Wayland window loses its surface; the one made when it is shown
// again takes input everywhere until the empty input region is set anew.
test('after the overlay is hidden and shown again, clicks still pass through it', async () => {
  await app.hideAndShowOverlay();
  await checks.petalsOver(desk, 'EventDemo');
  const before = desk.clicks.EventDemo();
  await pointAt(pointer, middle(desk.windows.EventDemo));
  await pointer.click();
  await waitFor(() => desk.clicks.EventDemo() > before, { timeout: 10000, what: 'EventDemo to see the click' });
});

test('the overlay stays on every workspace', (t) => checks.overlayOnSecondWorkspace(desk, t, 'xbeneath'));

test('a full-screen native or X window hides the overlay until it leaves full screen', (t) => checks.fullScreenHidesOverlay(desk, t));

// sway tells a client nothing of the pointer (its IPC neither), and the
// overlay's surface takes no input: the page gets no positions at all rather
// than a stale or made-up one, and its petals do not react to the pointer.
test('without a pointer source the page gets no pointer positions', async () => {
  const { x, y } = middle(desk.windows.EventDemo);
  await pointer.move(x, y);
  await pointer.click();
  await sleep(1000);
  const seen = await app.evaluate('({ x: pointer.x, y: pointer.y, active: pointer.active })');
  assert.deepEqual(seen, { x: session.width / 2, y: session.height / 2, active: false });
});
