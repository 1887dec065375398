// What every GNOME session test does around its body: a session of its own
// with the tray's extension and Petalune's, the pointer, the windows and the
// program it starts, all ended afterwards; what the shell and the program
// said when it failed; and the pixel checks the tests share.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { startGnome, userRun, userSpawn, hasXorgSession, APPINDICATOR } = require('./session');
const { startPointer, leaveOverview, startClickWindow, screenshot, startPetalune } = require('./clients');
const { run, sleep, waitFor } = require('../../e2e/processes');
const { buildTool } = require('../common/tools');
const { EXTENSION, EXTENSION_DIR } = require('./extension-files');

const SETTINGS = '{"night": false, "mode": "aruvel", "focus": "play"}';
// The click window's flat colour (see tools/click_window.c).
const WINDOW_RGB = [26, 77, 230];

// The GNOME sessions this release has, with Petalune's extension and the
// tray's. (On Xorg clicks pass without the extension too: the X11 tests of
// tests/e2e.)
const SESSIONS = [
  { kind: 'wayland', extensions: [APPINDICATOR, EXTENSION] },
  ...(hasXorgSession() ? [{ kind: 'x11', extensions: [APPINDICATOR, EXTENSION] }] : []),
];

// What the shell says of an extension: its state (1: running; 2: off,
// 3: failed, 4: out of date, in every release since 43) and its error.
async function extensionState(session, uuid) {
  const result = await userRun(session, 'gdbus', ['call', '--session', '--dest', 'org.gnome.Shell',
    '--object-path', '/org/gnome/Shell', '--method', 'org.gnome.Shell.Extensions.GetExtensionInfo', uuid],
  { allowFailure: true });
  const text = `${result.stdout}${result.stderr}`;
  return { state: Number(/'state': <([\d.]+)>/.exec(text)?.[1]), text };
}

// An extension the shell runs: neither off, nor refused as out of date, nor
// failed.
async function assertExtensionRunning(session, uuid) {
  let said = '';
  const running = await waitFor(async () => {
    const { state, text } = await extensionState(session, uuid);
    said = text;
    return state === 1;
  }, { timeout: 15000, interval: 500, what: `${uuid} running` }).catch(() => false);
  assert.ok(running, `the shell does not run ${uuid}:\n${said}`);
}

// Sets the monitor's scale as the Displays settings do, and runs what a
// GNOME session runs for X clients: its X settings daemon, which tells them
// the shell's scale. Returns the layout: 'logical' where the shell measures
// in logical pixels (the monitor's size divided by the scale), 'physical'
// where it keeps device pixels.
async function scaleMonitor(session, scale, cleanups) {
  const tool = await buildTool('monitor-scale',
    { sources: [path.join(__dirname, 'tools', 'monitor_scale.c')], packages: ['gio-2.0'] });
  const result = await userRun(session, tool, [String(scale)], { allowFailure: true });
  assert.match(result.stdout, /^ok/, `the monitor's scale: ${result.stdout}${result.stderr}`);
  const layout = /layout (\w+)/.exec(result.stdout)[1];
  if (layout === 'logical') {
    session.width /= scale;
    session.height /= scale;
  }
  const xsettings = userSpawn(session, '/usr/libexec/gsd-xsettings', []);
  cleanups.push(() => xsettings.stop());
  return layout;
}

// body({ session, pointer, start }) runs in a fresh session of the given
// kind with these extensions enabled; monitor (device pixels) and scale
// set its one monitor.
async function withSession({ kind, extensions, monitor, scale = 1 }, body) {
  const session = await startGnome({ kind, extensions, monitor, userExtensions: { [EXTENSION]: EXTENSION_DIR } });
  const cleanups = [];
  const apps = [];
  try {
    const layout = scale === 1 ? 'logical' : await scaleMonitor(session, scale, cleanups);
    const pointer = await startPointer(session);
    cleanups.push(() => pointer.stop());
    await leaveOverview(session, pointer);
    for (const uuid of extensions) await assertExtensionRunning(session, uuid);
    const start = {
      window: async (options) => {
        const window = await startClickWindow(session, { native: kind === 'wayland', ...options });
        cleanups.push(() => window.stop());
        return window;
      },
      petalune: async (options) => {
        const app = await startPetalune(session, { settings: SETTINGS, ...options });
        cleanups.push(() => app.stop());
        apps.push(app);
        return app;
      },
      // A client the session's user runs, stopped with the session.
      client: (command, args, options) => {
        const client = userSpawn(session, command, args, options);
        cleanups.push(() => client.stop());
        return client;
      },
    };
    await body({ session, pointer, start, layout });
  } catch (error) {
    error.message += `\nshell log:\n${session.log().slice(-1500)}`;
    for (const app of apps) error.message += `\nprogram output:\n${app.output().slice(-1500)}`;
    // Where the shell and its extension stood when the test gave up.
    error.message += `\nextension:\n${(await extensionState(session, EXTENSION)).text}`;
    const processes = await run('ps', ['-u', 'nobody', '-o', 'pid,stat,pcpu,wchan:24,etime,args'], { allowFailure: true });
    error.message += `\nprocesses:\n${processes.stdout}`;
    throw error;
  } finally {
    for (const cleanup of cleanups.reverse()) await cleanup();
    await session.stop();
  }
}

// Pixels of a region that are not the click window's colour: the overlay's
// drawing, where the window lies beneath it.
function drawnPixels(shot, { x, y, width, height }) {
  let count = 0;
  for (let row = y; row < y + height; row += 1) {
    for (let col = x; col < x + width; col += 1) {
      const i = (row * shot.width + col) * 3;
      if (WINDOW_RGB.some((value, c) => Math.abs(shot.rgb[i + c] - value) > 24)) count += 1;
    }
  }
  return count;
}

// Where two screenshots of a region differ: how many pixels, and the box
// around them (to say what moved when nothing should have).
function changedArea(first, second, { x, y, width, height }) {
  const area = { count: 0, left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity };
  for (let row = y; row < y + height; row += 1) {
    for (let col = x; col < x + width; col += 1) {
      const i = (row * first.width + col) * 3;
      if ([0, 1, 2].some((c) => Math.abs(first.rgb[i + c] - second.rgb[i + c]) > 40)) {
        area.count += 1;
        area.left = Math.min(area.left, col);
        area.top = Math.min(area.top, row);
        area.right = Math.max(area.right, col);
        area.bottom = Math.max(area.bottom, row);
      }
    }
  }
  return area;
}

// Pixels that changed between two screenshots a moment apart: blossoms
// moving, where nothing else on the screen moves. The region is in the
// screenshot's pixels.
async function movingArea(session, region) {
  const first = await screenshot(session);
  await sleep(600);
  const second = await screenshot(session);
  return changedArea(first, second, region);
}

const movingPixels = async (session, region) => (await movingArea(session, region)).count;

const BELOW_TOP_BAR = { x: 0, y: 100, width: 1920, height: 900 };

async function overlayDrawsOver(session, region, { timeout = 30000 } = {}) {
  return waitFor(async () => drawnPixels(await screenshot(session), region) > 200,
    { timeout, interval: 1000, what: 'blossoms drawn over the window' });
}

// An X window's rectangle, as the X server knows it.
async function xWindowRect(session, name) {
  const info = (await run('xwininfo', ['-name', name], { env: session.env })).stdout;
  const field = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
  return { x: field('Absolute upper-left X'), y: field('Absolute upper-left Y'),
    width: field('Width'), height: field('Height') };
}

module.exports = { SESSIONS, SETTINGS, BELOW_TOP_BAR, withSession, drawnPixels, movingPixels, movingArea,
  overlayDrawsOver, xWindowRect };
