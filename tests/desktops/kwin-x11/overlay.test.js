// The program on KDE Plasma's X11 session, as far as its window manager goes:
// kwin_x11 (compositing with software OpenGL) on Xvfb, with the X11 overlay
// the program uses on every X11 desktop. What KWin does differently from
// openbox is what is looked at: where it stacks an unmanaged window, whether
// it lets the input shape through, how it handles workspaces and full screen.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const { startXvfb, openClient, screenshotRegion } = require('../../e2e/desktop');
const { startPetalune } = require('../../e2e/petalune');
const { run, waitFor, stopProcess } = require('../../e2e/processes');
const { clicksOf, whitePixels, below } = require('../common/scene');
const checks = require('../common/desk');

const WIDTH = 1920;
const HEIGHT = 1080;

let desktop;
let app;
let overlay;
let xev;
let desk;
const started = [];

// Where xev's window is asked to go; kwin_x11 honours a user's position.
const xevPlace = { x: 300, y: 200, width: 900, height: 600 };

async function startKwinX11() {
  const xvfb = await startXvfb();
  started.push(xvfb.process);
  const env = { ...process.env, DISPLAY: xvfb.display, NO_AT_BRIDGE: '1', XDG_CURRENT_DESKTOP: 'KDE' };
  delete env.WAYLAND_DISPLAY;
  // KWin wants a session bus; a private one, as Plasma would have its own.
  // The little sh hands its address out on descriptor 3.
  const kwin = spawn('dbus-run-session', ['--', 'sh', '-c', 'printf "%s\\n" "$DBUS_SESSION_BUS_ADDRESS" >&3; exec kwin_x11 --replace'],
    { env, stdio: ['ignore', 'ignore', 'ignore', 'pipe'], detached: true });
  started.push(kwin);
  let address = '';
  kwin.stdio[3].on('data', (chunk) => { address += chunk; });
  await waitFor(() => address.includes('\n'), { timeout: 10000, what: 'the session bus of kwin_x11' });
  kwin.stdio[3].destroy();
  const busEnv = { ...env, DBUS_SESSION_BUS_ADDRESS: address.trim() };
  await waitFor(async () => (await run('gdbus', ['call', '--session', '--dest', 'org.kde.KWin', '--object-path', '/Compositor',
    '--method', 'org.freedesktop.DBus.Properties.Get', 'org.kde.kwin.Compositing', 'active'],
  { env: busEnv, allowFailure: true })).stdout.includes('true'), { timeout: 30000, what: `kwin_x11 to composite (exit ${kwin.exitCode})` });
  return { display: xvfb.display, env, width: WIDTH, height: HEIGHT };
}

test.before(async () => {
  desktop = await startKwinX11();
  const { x, y, width, height } = xevPlace;
  xev = await openClient(desktop, 'stdbuf', ['-oL', 'xev', '-event', 'button', '-geometry', `${width}x${height}+${x}+${y}`,
    '-name', 'xbeneath'], 'xbeneath');
  app = await startPetalune(desktop, { settings: '{"night": false, "mode": "aruvel", "focus": "play"}' });
  overlay = (await run('xdotool', ['search', '--onlyvisible', '--pid', String(await app.pid), '--name', '^Petalune$'],
    { env: desktop.env })).stdout.trim();
  desk = { session: desktop, app, showWorkspace: showDesktop, fullscreen,
    pointer: { move: (px, py) => xdotool('mousemove', String(px), String(py)), click: () => xdotool('click', '1') },
    windows: { xbeneath: xevPlace },
    clicks: { xbeneath: () => clicksOf(xev.output(), /ButtonPress/g) },
    screenshot: (region) => screenshotRegion(desktop, region) };
});

test.after(async () => {
  await app?.stop();
  await xev?.stop();
  for (const child of started.reverse()) {
    try { process.kill(-child.pid, 'SIGTERM'); } catch { /* not a group leader */ }
    await stopProcess(child);
  }
});

const xdotool = (...args) => run('xdotool', args, { env: desktop.env });

async function mapState() {
  return /Map State: (\S+)/.exec((await run('xwininfo', ['-id', overlay], { env: desktop.env })).stdout)[1];
}

async function showDesktop(number) {
  await run('wmctrl', ['-n', '2'], { env: desktop.env });
  await waitFor(async () => (await run('wmctrl', ['-s', String(number - 1)], { env: desktop.env, allowFailure: true })).ok
    && /\* /.test((await run('wmctrl', ['-d'], { env: desktop.env })).stdout.split('\n')[number - 1] ?? ''),
  { timeout: 10000, what: `desktop ${number} to be current` });
}

// The program unmaps its X11 overlay while a window is full screen, and X
// lets the test see that directly: each change waits for it.
async function fullscreen(name, on) {
  if (on) await xdotool('windowactivate', '--sync', xev.id);
  await run('wmctrl', ['-i', '-r', xev.id, '-b', `${on ? 'add' : 'remove'},fullscreen`], { env: desktop.env });
  const state = on ? 'IsUnMapped' : 'IsViewable';
  await waitFor(async () => (await mapState()) === state, { timeout: 10000, what: `the overlay to be ${state} with ${name} full screen ${on}` });
}

test('the overlay covers the screen above a window, also after the window is clicked and raised, and clicks reach it', async () => {
  const info = (await run('xwininfo', ['-id', overlay], { env: desktop.env })).stdout;
  assert.match(info, new RegExp(`Width: ${WIDTH}\\n[^]*Height: ${HEIGHT}\\n`));
  await checks.petalsOver(desk, 'xbeneath');
  // xev's white window shows through the transparent overlay.
  const shot = await desk.screenshot(below(xevPlace));
  const white = whitePixels(shot);
  assert.ok(white > (shot.width * shot.height) / 2, `the window shows through (${white} white pixels)`);
  await checks.clicksReachWindows(desk);
  await xdotool('windowactivate', '--sync', xev.id);
  await checks.petalsOver(desk, 'xbeneath');
});

// The overlay's window is mapped on the second desktop, not only drawn.
test('the overlay stays on every virtual desktop', async (t) => {
  await checks.overlayOnSecondWorkspace(desk, t, 'xbeneath');
  assert.equal(await mapState(), 'IsViewable');
});

test('a full-screen window hides the overlay until it leaves full screen', (t) => checks.fullScreenHidesOverlay(desk, t));
