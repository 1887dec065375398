// Failures that must speak: a start-up that cannot build the status item
// ends with the start-up report instead of an overlay nobody can stop, and
// a status item that no panel shows is said once on stderr.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startDesktop } = require('./desktop');
const { startPetalune, BINARY } = require('./petalune');
const { run, waitFor, exited, sleep, stopProcess } = require('./processes');
const { stopAfterEach } = require('./teardown');

const UNSEEN = /no panel shows the status item/;
const countUnseen = (text) => text.split('no panel shows the status item').length - 1;

// The processes whose environment names this HOME: the program and
// everything it started, wherever they were reparented.
function processesOf(home) {
  const mark = `\0HOME=${home}\0`;
  return fs.readdirSync('/proc').filter((entry) => {
    if (!/^\d+$/.test(entry)) return false;
    try {
      return `\0${fs.readFileSync(`/proc/${entry}/environ`, 'latin1')}`.includes(mark);
    } catch {
      return false;
    }
  });
}

let desktop;
let app;

stopAfterEach(() => [app, desktop]);

test('without a session bus the start-up fails with a report, once, and nothing is left running', async () => {
  desktop = await startDesktop();
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-nobus-'));
  const home = path.join(scratch, 'home');
  const runtime = path.join(scratch, 'runtime');
  const bin = path.join(scratch, 'bin');
  for (const folder of [home, runtime, bin]) fs.mkdirSync(folder, { mode: 0o700 });
  // No bus to autolaunch either: GLib would start one through dbus-launch.
  fs.writeFileSync(path.join(bin, 'dbus-launch'), '#!/bin/sh\nexit 1\n', { mode: 0o755 });
  const env = { ...desktop.env, HOME: home, XDG_RUNTIME_DIR: runtime, PATH: `${bin}:${process.env.PATH}` };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  try {
    const program = spawn(BINARY, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    program.stderr.on('data', (chunk) => { stderr += chunk; });
    const ended = await Promise.race([exited(program), sleep(60000).then(() => null)]);
    if (!ended) await stopProcess(program);
    assert.ok(ended, `the program ends by itself; its output:\n${stderr}`);
    assert.equal(ended.signal, 'SIGABRT', stderr);
    assert.match(stderr, /^Failed to setup app: no session bus for the status item: .+$/m);
    assert.equal(stderr.match(/Failed to setup app/g).length, 1, `one report, no restarts:\n${stderr}`);
    assert.doesNotMatch(stderr, /restarting/);
    // Its web engine goes with it: no process of this HOME is left.
    await waitFor(() => processesOf(home).length === 0,
      { timeout: 15000, what: `no process left: ${processesOf(home)}` });
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});

test('with no panel and no tray the program says once that nobody shows its status item', async () => {
  desktop = await startDesktop();
  app = await startPetalune(desktop);
  await waitFor(() => UNSEEN.test(app.output()), { timeout: 30000, what: 'the report on stderr' });
  assert.equal(countUnseen(app.output()), 1);
  // It keeps running and its menu answers.
  await app.click('停止');
  await waitFor(async () => (await app.pageState()).paused === true, { what: 'the page to pause' });
});

test('with a system tray to show the fallback icon nothing is reported', async () => {
  desktop = await startDesktop();
  const panel = spawn('tint2', [], { env: desktop.env, stdio: 'ignore' });
  try {
    // tint2 takes the tray selection as it maps its panel.
    await waitFor(async () => (await run('xdotool', ['search', '--class', 'tint2'],
      { env: desktop.env, allowFailure: true })).ok, { timeout: 15000, what: 'the tint2 panel' });
    app = await startPetalune(desktop, { ownLog: true });
    // The program looks 5 s after building the item; silence is all there
    // is to see, so give it well past that.
    await sleep(12000);
    assert.doesNotMatch(app.programOutput(), UNSEEN);
    // A normal start and quit, the tray icon embedded in the tray, leave
    // nothing at all on stderr (GTK's criticals included).
    await app.click('終了', { allowFailure: true });
    assert.deepEqual(await app.exited(), { code: 0, signal: null });
    assert.equal(app.programOutput(), '', 'the program printed nothing');
  } finally {
    await stopProcess(panel);
  }
});
