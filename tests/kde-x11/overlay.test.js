// The program on KDE Plasma's X11 session, as far as its window manager goes:
// kwin_x11 (compositing with software OpenGL) on Xvfb, with the X11 overlay
// the program uses on every X11 desktop. What KWin does differently from
// openbox is what is looked at: where it stacks an unmanaged window, whether
// it lets the input shape through, how it handles workspaces and full screen.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const { startXvfb, openClient, screenshotRegion } = require('../e2e/desktop');
const { startPetalune } = require('../e2e/petalune');
const { run, sleep, waitFor, stopProcess } = require('../e2e/processes');
const { petalPixels, whitePixels } = require('../wayland/scene');

const WIDTH = 1920;
const HEIGHT = 1080;

let desktop;
let app;
let overlay;
let xev;
const started = [];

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
  xev = await openClient(desktop, 'stdbuf', ['-oL', 'xev', '-event', 'button', '-geometry', '900x600+300+200', '-name', 'xbeneath'], 'xbeneath');
  app = await startPetalune(desktop, { settings: '{"night": false, "mode": "aruvel", "focus": "play"}' });
  overlay = (await run('xdotool', ['search', '--onlyvisible', '--pid', String(await app.pid), '--name', '^Petalune$'],
    { env: desktop.env })).stdout.trim();
});

test.after(async () => {
  await app?.stop();
  await xev?.stop();
  for (const child of started.reverse()) {
    try { process.kill(-child.pid, 'SIGTERM'); } catch { /* not a group leader */ }
    await stopProcess(child);
  }
});

const area = { x: 320, y: 420, width: 860, height: 360 };
const petalsOverWindow = () => waitFor(async () => petalPixels(await screenshotRegion(desktop, area)) > 20,
  { timeout: 30000, interval: 500, what: 'petals over the window' });

async function mapState() {
  return /Map State: (\S+)/.exec((await run('xwininfo', ['-id', overlay], { env: desktop.env })).stdout)[1];
}

test('the overlay covers the screen above a window, also after the window is clicked and raised, and clicks reach it', async () => {
  const info = (await run('xwininfo', ['-id', overlay], { env: desktop.env })).stdout;
  assert.match(info, new RegExp(`Width: ${WIDTH}\\n[^]*Height: ${HEIGHT}\\n`));
  await petalsOverWindow();
  // xev's white window shows through the transparent overlay.
  const shot = await screenshotRegion(desktop, area);
  const white = whitePixels(shot);
  assert.ok(white > (shot.width * shot.height) / 2, `the window shows through (${white} white pixels)`);

  const presses = () => (xev.output().match(/ButtonPress/g) ?? []).length;
  const before = presses();
  await run('xdotool', ['mousemove', '700', '600'], { env: desktop.env });
  for (let i = 0; i < 3; i += 1) await run('xdotool', ['click', '1'], { env: desktop.env });
  await waitFor(() => presses() >= before + 3, { timeout: 10000, what: 'xev to see three clicks' });
  await run('xdotool', ['windowactivate', '--sync', xev.id], { env: desktop.env });
  await petalsOverWindow();
});

test('the overlay stays on every virtual desktop', async (t) => {
  await run('wmctrl', ['-n', '2'], { env: desktop.env });
  t.after(() => run('wmctrl', ['-s', '0'], { env: desktop.env }));
  await waitFor(async () => (await run('wmctrl', ['-s', '1'], { env: desktop.env, allowFailure: true })).ok
    && /\* /.test((await run('wmctrl', ['-d'], { env: desktop.env })).stdout.split('\n')[1] ?? ''),
  { timeout: 10000, what: 'the second desktop to be current' });
  // xev stays on the first desktop; the overlay is still drawn here.
  await waitFor(async () => whitePixels(await screenshotRegion(desktop, area)) === 0,
    { timeout: 10000, what: 'the second desktop to show' });
  assert.equal(await mapState(), 'IsViewable');
  await waitFor(async () => petalPixels(await screenshotRegion(desktop, area)) > 20,
    { timeout: 15000, interval: 500, what: 'petals on the second desktop' });
});

test('a full-screen window hides the overlay until it leaves full screen', async () => {
  await run('wmctrl', ['-s', '0'], { env: desktop.env });
  await run('xdotool', ['windowactivate', '--sync', xev.id], { env: desktop.env });
  await run('wmctrl', ['-i', '-r', xev.id, '-b', 'add,fullscreen'], { env: desktop.env });
  await waitFor(async () => (await mapState()) === 'IsUnMapped', { timeout: 10000, what: 'the overlay to hide' });
  await sleep(500);
  assert.equal(petalPixels(await screenshotRegion(desktop, { x: 0, y: 0, width: WIDTH, height: HEIGHT })), 0);
  await run('wmctrl', ['-i', '-r', xev.id, '-b', 'remove,fullscreen'], { env: desktop.env });
  await waitFor(async () => (await mapState()) === 'IsViewable', { timeout: 10000, what: 'the overlay to return' });
});
