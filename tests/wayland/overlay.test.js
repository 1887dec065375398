// The program in a Wayland session, through XWayland: sway on its headless
// backend with a native Wayland window (weston-eventdemo, which logs its
// clicks) on the left half and an X window (xev) on the right half.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const { startSway, startPointer, screenshot, swayWindows } = require('./sway');
const { startPetalune } = require('../e2e/petalune');
const { run, sleep, waitFor, stopProcess } = require('../e2e/processes');

let session;
let pointer;
let app;
const clients = [];

function startClient(command, args, env) {
  const child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'ignore'] });
  let output = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  clients.push(child);
  return { output: () => output };
}

// Petal pixels: pink, and not the pure red rectangle eventdemo draws.
function petalPixels(shot) {
  let count = 0;
  for (let i = 0; i < shot.rgb.length; i += 3) {
    const [r, g, b] = [shot.rgb[i], shot.rgb[i + 1], shot.rgb[i + 2]];
    if (r > 150 && r > g + 12 && g > 60 && b > 60) count += 1;
  }
  return count;
}

let overlay;
let nativeClicks;
let xClicks;
let windows;

test.before(async () => {
  session = await startSway();
  const nativeEnv = { ...session.env };
  delete nativeEnv.DISPLAY;
  // stdbuf: eventdemo writes its log through stdio's buffer.
  nativeClicks = startClient('stdbuf', ['-oL', 'weston-eventdemo', '--log-button'], nativeEnv);
  await waitFor(async () => (await swayWindows(session)).EventDemo, { what: 'the native window' });
  xClicks = startClient('xev', ['-event', 'button', '-name', 'xbeneath'], session.env);
  windows = await waitFor(async () => {
    const found = await swayWindows(session);
    return found.xbeneath && found.EventDemo.width < session.width ? found : null;
  }, { what: 'sway to tile both windows' });
  pointer = await startPointer(session);
  app = await startPetalune(session, { settings: '{"night": false, "mode": "aruvel", "focus": "play"}' });
  overlay = (await run('xdotool', ['search', '--onlyvisible', '--pid', String(await app.pid), '--name', '^Petalune$'],
    { env: session.env })).stdout.trim();
});

test.after(async () => {
  await app?.stop();
  await pointer?.stop();
  for (const child of clients) await stopProcess(child);
  await session?.stop();
});

const middle = (rect) => ({ x: rect.x + Math.round(rect.width / 2), y: rect.y + Math.round(rect.height * 0.7) });

test('the overlay covers the output above native and X windows, also after they are clicked', async () => {
  const info = (await run('xwininfo', ['-id', overlay], { env: session.env })).stdout;
  assert.match(info, /Absolute upper-left X:\s+0\n/);
  assert.match(info, new RegExp(`Width: ${session.width}\\n[^]*Height: ${session.height}\\n`));
  assert.deepEqual(await app.evaluate('[innerWidth, innerHeight]'), [session.width, session.height]);

  const below = (rect) => ({ x: rect.x + 20, y: rect.y + 300, width: rect.width - 40, height: rect.height - 340 });
  const petalsOver = (name) => waitFor(async () => petalPixels(await screenshot(session, below(windows[name]))) > 20,
    { timeout: 30000, interval: 500, what: `petals drawn over ${name}` });
  await petalsOver('EventDemo');
  await petalsOver('xbeneath');
  // Clicking a window focuses and raises it; the overlay stays above both.
  for (const name of ['EventDemo', 'xbeneath']) {
    await pointer.move(middle(windows[name]).x, middle(windows[name]).y);
    await pointer.click();
  }
  await petalsOver('EventDemo');
  await petalsOver('xbeneath');
});

test('the page follows the pointer over native and X windows', async () => {
  for (const name of ['EventDemo', 'xbeneath']) {
    const { x, y } = middle(windows[name]);
    await pointer.move(x, y);
    await waitFor(async () => {
      const seen = (await app.pageState()).pointer;
      return seen.x === x && seen.y === y;
    }, { timeout: 10000, what: `the page's pointer to reach ${x},${y} over ${name}` });
  }
});

test('a click over an X window reaches that window', async () => {
  const before = (xClicks.output().match(/ButtonPress/g) ?? []).length;
  const { x, y } = middle(windows.xbeneath);
  await pointer.move(x, y);
  await pointer.click();
  await waitFor(() => (xClicks.output().match(/ButtonPress/g) ?? []).length > before,
    { timeout: 10000, what: 'xev to see the click' });
});

// XWayland before 23 does not hand the X input shape on to the compositor,
// so the overlay's surface takes every click over a native window.
test('a click over a native Wayland window reaches that window', { todo: 'XWayland 22 (Debian 12) keeps the overlay\'s clicks' }, async () => {
  const before = (nativeClicks.output().match(/state: pressed/g) ?? []).length;
  const { x, y } = middle(windows.EventDemo);
  await pointer.move(x, y);
  await pointer.click();
  await sleep(1000);
  assert.ok((nativeClicks.output().match(/state: pressed/g) ?? []).length > before, 'eventdemo logged the click');
});

async function overlayMapState() {
  return /Map State: (\S+)/.exec((await run('xwininfo', ['-id', overlay], { env: session.env })).stdout)[1];
}

async function fullscreen(title, on) {
  await run('swaymsg', [`[title="${title}"]`, 'focus'], { env: session.env });
  await run('swaymsg', [`[title="${title}"]`, 'fullscreen', on ? 'enable' : 'disable'], { env: session.env });
}

test('a full-screen X window hides the overlay until it leaves full screen', async () => {
  await fullscreen('xbeneath', true);
  await waitFor(async () => (await overlayMapState()) === 'IsUnMapped', { timeout: 10000, what: 'the overlay to hide' });
  await fullscreen('xbeneath', false);
  await waitFor(async () => (await overlayMapState()) === 'IsViewable', { timeout: 10000, what: 'the overlay to return' });
});

// A native window's full screen is the compositor's business alone: XWayland
// reports no active window to X clients then.
test('a full-screen native window hides the overlay', { todo: 'invisible to an X11 client' }, async (t) => {
  t.after(() => fullscreen('EventDemo', false));
  await fullscreen('EventDemo', true);
  await waitFor(async () => (await overlayMapState()) === 'IsUnMapped', { timeout: 5000, what: 'the overlay to hide' });
});
