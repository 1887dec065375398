// Launcher actions: `petalune --action=...`, as the desktop entry's actions
// run it, hands the command to the copy that runs, which carries it out as
// its menu entry would; with no copy running nothing is started.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { startDesktop } = require('./desktop');
const { startPetalune } = require('./petalune');
const { waitFor, exited, sleep } = require('./processes');
const { stopAfterEach } = require('./teardown');

const ENTRY = path.resolve(__dirname, '../../host/src/platform/gtk/com.petalune.desktop');

let desktop;
let app;

stopAfterEach(() => [app, desktop]);

// The desktop entry's actions: { id, exec, name, nameJa }.
function entryActions() {
  const text = fs.readFileSync(ENTRY, 'utf8');
  const listed = /^Actions=(.*)$/m.exec(text)[1].split(';').filter(Boolean);
  return listed.map((id) => {
    const group = new RegExp(`^\\[Desktop Action ${id}\\]\\n((?:[^\\[\\n].*\\n?)*)`, 'm').exec(text);
    assert.ok(group, `a [Desktop Action ${id}] group`);
    const key = (name) => new RegExp(`^${name.replace(/[[\]]/g, '\\$&')}=(.*)$`, 'm').exec(group[1])?.[1];
    return { id, exec: key('Exec'), name: key('Name'), nameJa: key('Name[ja]') };
  });
}

// Runs the program as a launcher would, with the session's environment.
async function launch(args) {
  const child = spawn(app.binary, args, { env: app.env, stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (chunk) => { stdout += chunk; });
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const ended = await Promise.race([exited(child), sleep(40000).then(() => null)]);
  assert.ok(ended, `petalune ${args.join(' ')} ends by itself`);
  return { ...ended, stdout, stderr };
}

// The arguments of an entry's Exec line, run with the binary under test.
function argsOf(action) {
  const [program, ...args] = action.exec.split(' ');
  assert.equal(program, 'petalune');
  return args;
}

test('each desktop-entry action does what its menu entry does, and quit ends the program with 0', async () => {
  desktop = await startDesktop();
  app = await startPetalune(desktop);
  const actions = Object.fromEntries(entryActions().map((action) => [action.id, action]));
  assert.deepEqual(Object.keys(actions), ['pause', 'night', 'quit']);

  // The launcher's labels are the menu's: each Japanese name lists the
  // labels its entry shows.
  assert.deepEqual(actions.pause.nameJa.split(' / '), ['停止', '再開']);
  assert.deepEqual(actions.night.nameJa.split(' / '), ['夜桜背景を表示', '夜桜背景を隠す']);
  assert.equal(actions.quit.nameJa, '終了');
  const labels = (await app.menuLayout()).map((entry) => entry.label);
  for (const label of ['停止', '夜桜背景を表示', '終了']) assert.ok(labels.includes(label), `the menu has "${label}"`);
  for (const action of Object.values(actions)) assert.ok(action.name, `${action.id} has an English name`);

  // The channel is the user's alone: a socket only its owner may open, in
  // the private runtime folder beside the lock.
  const socket = fs.statSync(path.join(app.env.XDG_RUNTIME_DIR, 'com.petalune.actions'));
  assert.ok(socket.isSocket());
  assert.equal(socket.mode & 0o077, 0, 'no access for group or others');

  // Pause: page paused, menu entry relabelled, nothing stored.
  assert.deepEqual(await launch(argsOf(actions.pause)), { code: 0, signal: null, stdout: '', stderr: '' });
  assert.equal((await app.pageState()).paused, true, 'paused by the time the launch ends');
  assert.ok((await app.menuLayout()).some((entry) => entry.label === '再開'), 'the menu offers to resume');
  assert.equal(app.readSettings(), null, 'pause is never stored');

  // Night: page, menu and settings file, as the menu entry does it.
  assert.deepEqual(await launch(argsOf(actions.night)), { code: 0, signal: null, stdout: '', stderr: '' });
  assert.equal((await app.pageState()).showNight, true);
  assert.ok((await app.menuLayout()).some((entry) => entry.label === '夜桜背景を隠す'));
  assert.equal(JSON.parse(app.readSettings()).night, true);

  // Resume again from the menu: actions and clicks change one shared state.
  await app.click('再開');
  await waitFor(async () => (await app.pageState()).paused === false, { what: 'the page to resume' });
  await launch(argsOf(actions.pause));
  assert.equal((await app.pageState()).paused, true);

  // Anything else is refused with the usage line and status 2; the program
  // runs on, and a launch without an action still says it runs already.
  const unknown = await launch(['--action=reset']);
  assert.equal(unknown.code, 2);
  assert.match(unknown.stderr, /unknown action "reset"\nusage: petalune \[--action=pause\|night\|quit\]\n$/);
  const second = await launch([]);
  assert.deepEqual(second, { code: 0, signal: null, stdout: '', stderr: 'Petalune is already running\n' });
  assert.equal((await app.pageState()).showNight, true, 'the running copy is untouched');

  // Quit: the launch and the program both end with 0.
  assert.deepEqual(await launch(argsOf(actions.quit)), { code: 0, signal: null, stdout: '', stderr: '' });
  assert.deepEqual(await Promise.race([app.exited(), sleep(20000).then(() => 'still running')]),
    { code: 0, signal: null });

  // With no copy running an action starts nothing: quit is content, the
  // others say so.
  assert.deepEqual(await launch(argsOf(actions.quit)), { code: 0, signal: null, stdout: '', stderr: '' });
  const pause = await launch(argsOf(actions.pause));
  assert.deepEqual(pause, { code: 1, signal: null, stdout: '', stderr: 'Petalune is not running\n' });
});

test('an action given while the overlay process restarts after a crash waits for the new one', async () => {
  desktop = await startDesktop();
  app = await startPetalune(desktop);
  const overlay = await app.pid;
  process.kill(overlay, 'SIGKILL');
  // Sent at once, while the parent has no overlay process to hand it to.
  const night = await launch(['--action=night']);
  assert.deepEqual(night, { code: 0, signal: null, stdout: '', stderr: '' });
  assert.notEqual(await app.pid, overlay, 'a new overlay process carried it out');
  await app.ready();
  assert.equal(JSON.parse(app.readSettings()).night, true);
  await waitFor(async () => (await app.pageState()).showNight === true,
    { what: 'the new page to show the night background' });
});

// Programs of the user's that connect to the action socket and then say
// nothing, or half a name: each is given a little while, but beside the
// others, so a real action does not queue behind them.
test('senders that connect and say nothing hold up no action', async () => {
  desktop = await startDesktop();
  app = await startPetalune(desktop);
  const socket = path.join(app.env.XDG_RUNTIME_DIR, 'com.petalune.actions');
  const idle = [];
  for (let i = 0; i < 8; i += 1) {
    const connection = net.createConnection(socket);
    connection.on('error', () => {});
    await new Promise((resolve) => connection.once('connect', resolve));
    if (i % 2 === 0) connection.write('pau');
    idle.push(connection);
  }
  try {
    const started = Date.now();
    const pause = await launch(['--action=pause']);
    const took = Date.now() - started;
    assert.deepEqual(pause, { code: 0, signal: null, stdout: '', stderr: '' });
    assert.equal((await app.pageState()).paused, true);
    // Served one after another, the idle senders alone would take 16 s.
    assert.ok(took < 8000, `the action waited ${took} ms`);
  } finally {
    for (const connection of idle) connection.destroy();
  }
});

// A folder sits where the action socket goes and cannot be removed: the copy
// runs without the socket, and launches say so instead of "not running" (or,
// for quit, a silent success).
test('with something in the way of the action socket, actions say the copy runs but cannot be reached', async () => {
  desktop = await startDesktop();
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-runtime-'));
  const socket = path.join(runtime, 'com.petalune.actions');
  fs.mkdirSync(path.join(socket, 'in-the-way'), { recursive: true });
  try {
    app = await startPetalune(desktop, { extraEnv: { XDG_RUNTIME_DIR: runtime } });
    assert.match(app.output(), new RegExp(`^Petalune: launcher actions cannot reach this copy: cannot remove the old ${socket}: Is a directory$`, 'm'));
    for (const action of ['--action=pause', '--action=quit']) {
      const sent = await launch([action]);
      assert.deepEqual(sent, { code: 1, signal: null, stdout: '',
        stderr: `Petalune is running but not reachable: cannot connect to ${socket}: Connection refused\n` }, action);
    }
    const second = await launch([]);
    assert.deepEqual(second, { code: 0, signal: null, stdout: '', stderr: 'Petalune is already running\n' });
    assert.equal((await app.pageState()).paused, false, 'the failed pause changed nothing');
    await app.click('停止');
    await waitFor(async () => (await app.pageState()).paused === true, { what: 'the menu to pause the page' });
  } finally {
    fs.rmSync(runtime, { recursive: true, force: true });
  }
});
