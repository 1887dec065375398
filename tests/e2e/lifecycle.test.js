// The program's processes: one copy per user session, an overlay that
// outlives its web engine (even a web process that dies while it starts,
// which makes WebKit abort the overlay process), and a quit that leaves
// nothing behind.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startDesktop } = require('./desktop');
const { startPetalune } = require('./petalune');
const { waitFor, exited, childrenOf, commandOf, sleep } = require('./processes');
const { stopAfterEach } = require('./teardown');

let desktop;
let app;

stopAfterEach(() => [app, desktop]);

function alive(pid) {
  try {
    process.kill(pid, 0);
    return fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1][0] !== 'Z';
  } catch {
    return false;
  }
}

function parentOf(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return 0;
  }
}

// The page is drawing when its animation frames go on.
async function pageDraws() {
  const before = await app.evaluate('state.animationFrame');
  await waitFor(async () => (await app.evaluate('state.animationFrame')) > before,
    { what: 'the page to draw another frame' });
}

async function menuAnswers() {
  await app.click('停止');
  await waitFor(async () => (await app.pageState()).paused === true, { what: 'the page to pause' });
  await app.click('再開');
  await waitFor(async () => (await app.pageState()).paused === false, { what: 'the page to resume' });
}

// Every process of the program: the parent and all it started, down the tree.
function programTree(root) {
  const all = [root];
  for (let i = 0; i < all.length; i += 1) all.push(...childrenOf(all[i]));
  return all;
}

test('a second launch says the program runs already, ends with 0 and leaves the first alone', async () => {
  desktop = await startDesktop();
  app = await startPetalune(desktop);
  const parent = await app.supervisorPid;
  const overlay = await app.pid;
  const settingsBefore = app.readSettings();

  const second = spawn(app.binary, [], { env: app.env, stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  second.stderr.on('data', (chunk) => { stderr += chunk; });
  const ended = await Promise.race([exited(second), sleep(30000).then(() => null)]);
  assert.ok(ended, 'the second launch ends by itself');
  assert.deepEqual(ended, { code: 0, signal: null });
  assert.equal(stderr, 'Petalune is already running\n');

  assert.ok(alive(parent) && alive(overlay), 'the first copy runs on');
  assert.equal(await app.pid, overlay, 'in the same overlay process');
  assert.equal(app.readSettings(), settingsBefore, 'the settings file is untouched');
  await pageDraws();
  await menuAnswers();
});

test('web processes killed as they appear never end the program; the page comes back with the stored settings', async (t) => {
  desktop = await startDesktop();
  const stored = { night: true, mode: 'magic', focus: 'play' };
  app = await startPetalune(desktop, { settings: JSON.stringify(stored) });
  const parent = await app.supervisorPid;
  const seen = new Set(programTree(parent));
  const killed = [];
  const killTimes = [];
  const overlays = new Set([await app.pid]);

  // Kill the running web process, then every new one the moment it shows:
  // some die before they have told WebKit their pid, the race that aborts
  // the overlay process. New pids are looked at once; the loop yields
  // between scans so the test's own I/O goes on.
  const KILLS = 5;
  const [first] = await app.webProcesses();
  process.kill(first, 'SIGKILL');
  killed.push(first);
  const deadline = Date.now() + 120000;
  while (killed.length < KILLS && Date.now() < deadline) {
    for (const entry of fs.readdirSync('/proc')) {
      if (!/^\d+$/.test(entry) || seen.has(Number(entry))) continue;
      const pid = Number(entry);
      const command = commandOf(pid);
      // Just forked by the overlay process (its command still ours) or in the
      // middle of its exec (no command line to read yet): not yet the
      // program it runs, so look again at the next scan.
      if (command === '' || (command === app.binary && parentOf(pid) !== parent)) {
        continue;
      }
      seen.add(pid);
      if (command === app.binary) overlays.add(pid);
      if (command.endsWith('WebKitWebProcess') && killed.length < KILLS) {
        try {
          process.kill(pid, 'SIGKILL');
          killed.push(pid);
          killTimes.push(Date.now() - deadline + 120000);
        } catch {
          // gone already
        }
      }
    }
    await new Promise((resolve) => setImmediate(resolve));
  }
  assert.equal(killed.length, KILLS, 'the web processes to kill appeared');
  t.diagnostic(`kills at ${killTimes} ms`);
  const aborts = (app.output().match(/readPIDFromPeer/g) || []).length;
  t.diagnostic(`${overlays.size} overlay processes, ${aborts} aborted by the web engine while a web process started`);

  assert.ok(alive(parent), 'the program is still there');
  await app.ready();
  const page = await waitFor(async () => {
    const state = await app.pageState();
    return state.showNight === true && state.mode === 'magic' && state.focus === 'play' ? state : null;
  }, { timeout: 60000, what: 'the page with the stored settings' });
  assert.equal(page.paused, false, 'every start is unpaused');
  t.diagnostic(`page back after ${Date.now() - deadline + 120000} ms`);
  await pageDraws();
  await menuAnswers();
  assert.deepEqual(JSON.parse(app.readSettings()), stored, 'the settings file is as it was');

  // Quit ends the whole program with 0, web engine included.
  const tree = programTree(parent);
  app.click('終了', { allowFailure: true });
  assert.deepEqual(await exited(app.session), { code: 0, signal: null });
  await waitFor(() => tree.every((pid) => !alive(pid) || !commandOf(pid).includes('petalune') &&
    !commandOf(pid).includes('WebKit')), { timeout: 15000, what: `every program process to end: ${tree}` });
});

test('the overlay process dies with its parent', async () => {
  desktop = await startDesktop();
  app = await startPetalune(desktop);
  const parent = await app.supervisorPid;
  const overlay = await app.pid;
  process.kill(parent, 'SIGKILL');
  await waitFor(() => !alive(overlay), { timeout: 15000, what: 'the overlay process to end' });
});

test('SIGTERM to the program ends its overlay process and then the program', async () => {
  desktop = await startDesktop();
  app = await startPetalune(desktop);
  const parent = await app.supervisorPid;
  const overlay = await app.pid;
  process.kill(parent, 'SIGTERM');
  // dbus-run-session reports a child ended by a signal as status 1.
  await exited(app.session);
  assert.ok(!alive(overlay), 'the overlay process ended with the program');
  assert.doesNotMatch(app.output(), /restarting/, 'no restart when asked to end');
});

// Every folder that could hold the lock is unfit: the runtime folder has a
// folder where the lock file goes, the home's cache folder is a file, and the
// one in the temporary folder is open to everyone.
test('where no folder can hold the lock the program says why and runs on as before', async () => {
  desktop = await startDesktop();
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-no-lock-'));
  const runtime = path.join(scratch, 'runtime');
  fs.mkdirSync(path.join(runtime, 'com.petalune.lock'), { recursive: true, mode: 0o700 });
  fs.chmodSync(runtime, 0o700);
  fs.mkdirSync(path.join(scratch, 'cache'));
  fs.writeFileSync(path.join(scratch, 'cache', 'com.petalune'), 'not a folder');
  const tmp = path.join(scratch, 'tmp');
  fs.mkdirSync(tmp);
  fs.chmodSync(tmp, 0o1777);
  const squatted = path.join(tmp, `petalune-${process.getuid()}`);
  fs.mkdirSync(squatted);
  fs.chmodSync(squatted, 0o777);
  try {
    app = await startPetalune(desktop, {
      extraEnv: { XDG_RUNTIME_DIR: runtime, XDG_CACHE_HOME: path.join(scratch, 'cache'), TMPDIR: tmp },
    });
    const line = /^Petalune: cannot check for another running copy: (.+)$/m.exec(app.output());
    assert.ok(line, `the program says so: ${app.output()}`);
    for (const place of [runtime, path.join(scratch, 'cache', 'com.petalune'), squatted]) {
      assert.ok(line[1].includes(place), `the reason names ${place}: ${line[1]}`);
    }
    await pageDraws();
    await menuAnswers();
    assert.deepEqual(fs.readdirSync(squatted), [], 'nothing is put in the folder open to all');
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});

// Without a usable runtime folder the lock lives in a private folder in the
// home's cache; a launch that finds a runtime folder later (other programs
// create it) looks there too, so no second copy starts.
test('with the runtime folder missing, one copy still runs, and it says nothing about it', async () => {
  desktop = await startDesktop();
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-runtime-'));
  const missing = path.join(scratch, 'missing');
  try {
    app = await startPetalune(desktop, { extraEnv: { XDG_RUNTIME_DIR: missing } });
    assert.doesNotMatch(app.output(), /Petalune:/, 'no complaint about the lock');
    // The folder appears, as the libraries of the first copy make it.
    fs.mkdirSync(missing, { mode: 0o700, recursive: true });
    assert.equal(fs.statSync(missing).mode & 0o777, 0o700, 'a folder fit for the lock');
    const second = spawn(app.binary, [], { env: app.env, stdio: ['ignore', 'pipe', 'pipe'] });
    let stderr = '';
    second.stderr.on('data', (chunk) => { stderr += chunk; });
    const ended = await Promise.race([exited(second), sleep(30000).then(() => null)]);
    assert.ok(ended, 'the second launch ends by itself');
    assert.deepEqual(ended, { code: 0, signal: null });
    assert.equal(stderr, 'Petalune is already running\n');
    // And an action reaches the copy through the same private folder.
    const pause = spawn(app.binary, ['--action=pause'], { env: app.env, stdio: 'ignore' });
    assert.deepEqual(await exited(pause), { code: 0, signal: null });
    assert.equal((await app.pageState()).paused, true);
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});
