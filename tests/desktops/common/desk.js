// The overlay's behaviour over other windows, the same on every desktop
// session: each suite describes its session as a desk and calls these from
// its own tests, in its own order. A desk has
//   session             the session's env, width and height
//   app                 the running program (tests/e2e/petalune.js)
//   pointer             move(x, y) and click(), done once the session saw them
//   windows             the windows beneath, by name: their rectangles
//   clicks              by the same names: how many presses each window logged
//   screenshot(region)  the composited output, as RGB pixels of a region
//   showWorkspace(n)    makes workspace (virtual desktop) n current, from 1
//   fullscreen(name, on)  puts a window in full screen and in front, or back
//   output()            what the program (and its web processes) printed
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const { run, sleep, waitFor } = require('../../e2e/processes');
const { petalPixels, whitePixels, below, middle, pointAt } = require('./scene');

const wholeOutput = ({ session }) => ({ x: 0, y: 0, width: session.width, height: session.height });

const petalsOver = (desk, name) => waitFor(async () => petalPixels(await desk.screenshot(below(desk.windows[name]))) > 20,
  { timeout: 30000, interval: 500, what: `petals drawn over ${name}` });

async function petalsOverEvery(desk) {
  for (const name of Object.keys(desk.windows)) await petalsOver(desk, name);
}

// A Wayland overlay as a layer surface: the whole output, drawn above the
// windows, and no X window of the program in XWayland.
async function overlayAboveWindows(desk) {
  const xWindows = await run('xdotool', ['search', '--pid', String(await desk.app.pid)],
    { env: desk.session.env, allowFailure: true });
  assert.equal(xWindows.stdout.trim(), '');
  assert.deepEqual(await desk.app.evaluate('[innerWidth, innerHeight]'), [desk.session.width, desk.session.height]);
  await petalsOverEvery(desk);
  // Clicking a window focuses and raises it; the overlay stays above each.
  for (const rect of Object.values(desk.windows)) {
    await pointAt(desk.pointer, middle(rect));
    await desk.pointer.click();
  }
  await petalsOverEvery(desk);
}

async function clicksReachWindows(desk) {
  for (const [name, clicks] of Object.entries(desk.clicks)) {
    const before = clicks();
    await pointAt(desk.pointer, middle(desk.windows[name]));
    for (let i = 0; i < 3; i += 1) await desk.pointer.click();
    await waitFor(() => clicks() >= before + 3,
      { timeout: 10000, what: `${name} to see all three clicks (${before} before, ${clicks()} now)` });
  }
}

// The window named `white` (xev's) shows on the first workspace and stays
// there: once it is gone from the second, which is empty, whatever is pink
// is the overlay's.
async function overlayOnSecondWorkspace(desk, t, white) {
  t.after(() => desk.showWorkspace(1));
  const place = below(desk.windows[white]);
  assert.ok(whitePixels(await desk.screenshot(place)) > 1000, `${white} shows before the switch`);
  await desk.showWorkspace(2);
  await waitFor(async () => whitePixels(await desk.screenshot(place)) === 0,
    { timeout: 10000, what: 'the other workspace to show' });
  await waitFor(async () => petalPixels(await desk.screenshot(wholeOutput(desk))) > 20,
    { timeout: 15000, interval: 500, what: 'petals on the second workspace' });
}

async function fullScreenHidesOverlay(desk, t) {
  for (const name of Object.keys(desk.windows)) {
    t.after(() => desk.fullscreen(name, false));
    await desk.fullscreen(name, true);
    // It is full screen and in front: a click at the output's left edge (the
    // X window's was the right half) reaches it. Under sway eventdemo keeps
    // its old size at the output's corner, over a black backdrop.
    const before = desk.clicks[name]();
    await pointAt(desk.pointer, { x: 40, y: desk.session.height / 2 });
    await desk.pointer.click();
    await waitFor(() => desk.clicks[name]() > before,
      { timeout: 10000, what: `full-screen ${name} to see a click at the left edge` });
    // Several frames apart: petals fall all the time, so one empty frame
    // would prove little.
    for (let i = 0; i < 3; i += 1) {
      assert.equal(petalPixels(await desk.screenshot(wholeOutput(desk))), 0, `no petal over full-screen ${name}`);
      await sleep(300);
    }
    await desk.fullscreen(name, false);
    await petalsOver(desk, name);
  }
}

// What the machine, not the program, makes the libraries say:
// - WebKitGTK 2.54 gives its threads the normal priority (nice 0) and says so
//   on stderr when it may not: a process at a lowered priority, as these
//   tests may run under `nice`, may not raise it again. A user's session
//   starts the program at the normal priority, where this never shows.
// - Mesa, asked for EGL by the web process, looks for a GPU render node and
//   says so where there is none (these machines have no GPU).
const MACHINE_NOTES = [
  { line: /^\[WebKitGTK:Threading:err\] Failed to apply scheduling attributes to thread /,
    holds: () => os.getPriority() > 0 },
  { line: /^(libEGL warning: |MESA: error: ZINK: )/, holds: () => !fs.existsSync('/dev/dri') },
];

// The program has started and said nothing but `notes` (patterns of lines it
// prints on purpose, each of which must come): no warning or critical from
// GTK, GLib or WebKit, and nothing of its own beyond them.
async function startedQuietly(desk, notes = []) {
  const lines = () => desk.output().split('\n').filter((line) => line.trim() !== ''
    && !MACHINE_NOTES.some((note) => note.line.test(line) && note.holds()));
  await waitFor(() => notes.every((note) => lines().some((line) => note.test(line))),
    { timeout: 15000, what: `the notes ${notes.join(', ')} in: ${desk.output()}` });
  assert.deepEqual(lines().filter((line) => !notes.some((note) => note.test(line))), []);
}

module.exports = { petalsOver, overlayAboveWindows, clicksReachWindows, overlayOnSecondWorkspace, fullScreenHidesOverlay,
  startedQuietly };
