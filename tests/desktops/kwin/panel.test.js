// The program beside Plasma's own shell, where it is installed (Plasma 6 in
// the Debian 13 and testing roots; Debian 12's machine has KWin alone):
// plasmashell's panel at the bottom of the output, with its application
// launcher, tray and clock. KWin stacks the overlay's layer surface above the
// panel, so petals drift over it too; the panel still takes every click
// through the overlay, and what it opens comes in front of the petals.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { startKwin, startPointer, screenshot, kwinQuery, startStatusWatcher } = require('./session');
const { petalPixels, pointAt } = require('../common/scene');
const { asDesktopUser } = require('../common/desktop-user');
const { startPetalune, parseGVariantString } = require('../../e2e/petalune');
const { run, sleep, waitFor, stopProcess } = require('../../e2e/processes');

const PLASMASHELL = ['/usr/bin/plasmashell'].find((file) => fs.existsSync(file));
// Plasma's shell will not start without the activity manager.
const ACTIVITIES = ['/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd', '/usr/libexec/kactivitymanagerd']
  .find((file) => fs.existsSync(file));
const skip = !(PLASMASHELL && ACTIVITIES) && 'Plasma\'s shell is not installed (the Plasma 6 roots have it)';

let session;
let pointer;
let watcher;
let app;
const shell = [];
let panel;
let panelPink;
let clock;

// The shell's windows as KWin places them: its panel (a dock), its desktop
// and what it opens (the calendar's class is org.kde.plasmashell).
const shellWindows = () => kwinQuery(session, `windows().filter((w) => /plasmashell$/.test(w.resourceClass))
  .map((w) => ({ dock: w.dock, x: w.frameGeometry.x, y: w.frameGeometry.y,
    width: w.frameGeometry.width, height: w.frameGeometry.height }))`);
const sameWindow = (a, b) => a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;

// Runs a script of Plasma's desktop scripting in the shell; gives what it
// printed.
async function plasmaScript(script) {
  const answer = await run(...asDesktopUser('gdbus', ['call', '--session', '--dest', 'org.kde.plasmashell',
    '--object-path', '/PlasmaShell', '--method', 'org.kde.PlasmaShell.evaluateScript', script]), { env: shellEnv() });
  return parseGVariantString(/^\('(.*)',\)$/s.exec(answer.stdout.trim())[1]);
}

// Where an applet sits on the panel, in the output's pixels: Plasma's own
// scripting answers with its place in the panel.
async function appletCentre(type) {
  const geometry = JSON.parse(await plasmaScript(
    `print(JSON.stringify(panels()[0].widgets(${JSON.stringify(type)})[0].geometry));`));
  return { x: Math.round(panel.x + geometry.x + geometry.width / 2),
    y: Math.round(panel.y + geometry.y + geometry.height / 2) };
}

const shellEnv = () => ({ ...session.env, HOME: session.runtime, QT_QPA_PLATFORM: 'wayland' });

function startShellPart(file, args = []) {
  const [command, commandArgs] = asDesktopUser(file, args);
  const child = spawn(command, commandArgs, { env: shellEnv(), stdio: 'ignore' });
  shell.push(child);
  return child;
}

test.before(async () => {
  if (skip) return;
  session = await startKwin();
  pointer = await startPointer(session);
  watcher = await startStatusWatcher(session);
  startShellPart(ACTIVITIES);
  await waitFor(async () => (await run('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus',
    '--object-path', '/org/freedesktop/DBus', '--method', 'org.freedesktop.DBus.NameHasOwner', 'org.kde.ActivityManager'],
  { env: session.env })).stdout.includes('true'), { timeout: 20000, what: 'the activity manager' });
  startShellPart(PLASMASHELL, ['--no-respawn']);
  panel = await waitFor(async () => (await shellWindows()).find((w) => w.dock),
    { timeout: 60000, interval: 1000, what: 'Plasma\'s panel' });
  // A black wallpaper: Plasma's own is pink and purple, and shows through
  // the translucent calendar, where no petal could be told from it.
  await plasmaScript(`desktops().forEach((d) => {
    d.wallpaperPlugin = 'org.kde.color';
    d.currentConfigGroup = ['Wallpaper', 'org.kde.color', 'General'];
    d.writeConfig('Color', '0,0,0');
  });`);
  // The panel has drawn itself once a screenshot of it is steady.
  let last = '';
  await waitFor(async () => {
    const shot = (await screenshot(session, panel)).rgb.toString('base64');
    const steady = shot === last;
    last = shot;
    return steady;
  }, { timeout: 30000, interval: 1000, what: 'the panel to be drawn' });
});

test.after(async () => {
  await app?.stop();
  for (const child of shell.reverse()) await stopProcess(child);
  await watcher?.stop();
  await pointer?.stop();
  await session?.stop();
});

// Opens the clock's calendar with a click on the clock and gives its window.
async function openCalendar() {
  const shown = await shellWindows();
  await pointAt(pointer, clock);
  await pointer.click();
  const calendar = await waitFor(async () => (await shellWindows()).find((w) => !shown.some((s) => sameWindow(s, w))),
    { timeout: 10000, what: 'the calendar to open' });
  assert.ok(calendar.y + calendar.height <= panel.y && calendar.x <= clock.x && calendar.x + calendar.width >= clock.x,
    `the calendar opens above the clock: ${JSON.stringify(calendar)}`);
  return { ...calendar, close: async () => {
    await pointer.click();
    await waitFor(async () => !(await shellWindows()).some((w) => sameWindow(w, calendar)),
      { timeout: 10000, what: 'the calendar to close' });
  } };
}

// Inside a window, clear of its edges.
const inside = (w) => ({ x: w.x + 16, y: w.y + 16, width: w.width - 32, height: w.height - 32 });

let calendarPink;

// Before the program starts: what the panel and the calendar look like
// without petals (the calendar is translucent over a pinkish wallpaper).
test('without the program, the panel\'s clock opens its calendar', { skip }, async () => {
  panelPink = petalPixels(await screenshot(session, panel));
  clock = await appletCentre('org.kde.plasma.digitalclock');
  const calendar = await openCalendar();
  await sleep(500);
  calendarPink = petalPixels(await screenshot(session, inside(calendar)));
  await calendar.close();
});

test('petals drift over Plasma\'s panel', { skip }, async () => {
  app = await startPetalune(session, { bus: session.env.DBUS_SESSION_BUS_ADDRESS, user: session.user,
    settings: '{"night": false, "mode": "aruvel", "focus": "play"}' });
  await waitFor(async () => petalPixels(await screenshot(session, panel)) > panelPink + 20,
    { timeout: 30000, interval: 500, what: `petals over the panel (${panelPink} pink pixels there before)` });
});

// The calendar opens in front of the overlay (KWin keeps both in the
// panels' layer, the newer in front): petals fall behind it.
test('through the overlay, clicks on the clock open and close its calendar, which opens in front of the petals',
  { skip }, async () => {
    const calendar = await openCalendar();
    // Once it has faded in, as before the program started. The calendar is
    // translucent: a petal behind it may tint a pixel or two, one in front
    // of it shows as a petal's worth of pink (as over the panel).
    await sleep(500);
    for (let i = 0; i < 3; i += 1) {
      const pink = petalPixels(await screenshot(session, inside(calendar)));
      assert.ok(pink <= calendarPink + 20, `no petal over the calendar: ${pink} pink pixels, ${calendarPink} before`);
      await sleep(300);
    }
    await calendar.close();
  });
