// A throwaway KWin Wayland session for one test: kwin_wayland with XWayland,
// a session bus that KWin, the program and the test share, a pointer through
// KWin's fake input protocol, and KWin scripts loaded at run time to place
// windows.
//
// KWin shows its output in a window on an Xvfb display of its own (its X11
// windowed backend), and screenshots are taken of that display: what the
// compositor really painted, through OpenGL where KWin has it (5.27, on
// Mesa's software renderer) or QPainter where it has not (KWin 6 without a
// GPU render node, which then offers no ScreenShot2 to ask it for pixels).
//
// Under root everything of the desktop runs as "nobody": /usr/bin/kwin_wayland
// carries a file capability that an unprivileged user may not take up, so a
// plain copy of it is run (still named kwin_wayland: KWin's Qt platform
// plugin refuses other program names); and KWin offers its fake input only to
// clients whose program it can look at in /proc, which a root client is not.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { run, waitFor, stopProcess } = require('../../e2e/processes');
const { drivePointer } = require('../common/pointer');
const { startXvfb, screenshotRegion } = require('../../e2e/desktop');
const { USER, asRoot, asDesktopUser, giveToDesktopUser } = require('../common/desktop-user');
const { buildTool, POINTER_TOOL } = require('../common/tools');

const WIDTH = 1920;
const HEIGHT = 1080;

// A session bus that lets every user in: KWin and the program run as nobody,
// the test talks to both as root.
const busConfig = (socket) => `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=${socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

function spawnLogged(command, args, env) {
  const child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  child.stdout.on('data', (chunk) => { log += chunk; });
  child.stderr.on('data', (chunk) => { log += chunk; });
  return { child, log: () => log };
}

async function startKwin() {
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-kwin-'));
  fs.mkdirSync(path.join(runtime, 'bin'));
  // copyFileSync copies no file capability.
  fs.copyFileSync('/usr/bin/kwin_wayland', path.join(runtime, 'bin', 'kwin_wayland'));
  fs.chmodSync(path.join(runtime, 'bin', 'kwin_wayland'), 0o755);
  const envFile = path.join(runtime, 'session-env');
  // The session's one process outlives KWin where KWin is killed: it notes
  // its pid for stop() and holds none of KWin's output pipes, which would
  // keep the test's process waiting for their end.
  const sessionPid = path.join(runtime, 'session.pid');
  fs.writeFileSync(path.join(runtime, 'session.sh'),
    `#!/bin/sh\necho $$ > ${sessionPid}\nprintf '%s\\n' "$DISPLAY" > ${envFile}\n`
    + 'exec sleep infinity </dev/null >/dev/null 2>&1\n', { mode: 0o755 });
  fs.writeFileSync(path.join(runtime, 'bus.conf'), busConfig(path.join(runtime, 'bus')));
  fs.chmodSync(runtime, 0o700);
  giveToDesktopUser(...['', 'bin', 'bin/kwin_wayland', 'session.sh', 'bus.conf'].map((name) => path.join(runtime, name)));

  const children = [];
  const stop = async () => {
    for (const child of children.reverse()) await stopProcess(child);
    try { process.kill(Number(fs.readFileSync(sessionPid, 'utf8')), 'SIGKILL'); } catch { /* never started, or gone */ }
    fs.rmSync(runtime, { recursive: true, force: true });
  };
  try {
    const xvfb = await startXvfb();
    children.push(xvfb.process);
    const output = { env: { PATH: process.env.PATH, DISPLAY: xvfb.display } };
    if (asRoot) await run('xhost', [`+si:localuser:${USER}`], output);
    const [busCommand, busArgs] = asDesktopUser('dbus-daemon',
      ['--config-file', path.join(runtime, 'bus.conf'), '--nofork', '--print-address=1']);
    const bus = spawnLogged(busCommand, busArgs, { PATH: process.env.PATH });
    children.push(bus.child);
    const busAddress = await waitFor(() => (bus.log().includes('\n') ? bus.log().split('\n')[0].trim() : null),
      { timeout: 10000, what: 'the session bus' });

    const kwinEnv = { PATH: process.env.PATH, HOME: runtime, XDG_RUNTIME_DIR: runtime,
      DBUS_SESSION_BUS_ADDRESS: busAddress, KWIN_WAYLAND_NO_PERMISSION_CHECKS: '1',
      XDG_CURRENT_DESKTOP: 'KDE', DISPLAY: xvfb.display };
    const [kwinCommand, kwinArgs] = asDesktopUser(path.join(runtime, 'bin', 'kwin_wayland'),
      ['--x11-display', xvfb.display, '--xwayland', '--width', String(WIDTH), '--height', String(HEIGHT), '--socket', 'wayland-petalune',
        '--exit-with-session', path.join(runtime, 'session.sh')]);
    const kwin = spawnLogged(kwinCommand, kwinArgs, kwinEnv);
    children.push(kwin.child);
    const display = await waitFor(() => {
      const text = fs.existsSync(envFile) ? fs.readFileSync(envFile, 'utf8') : '';
      return text.endsWith('\n') ? text.trim() : null;
    }, { timeout: 30000, what: `KWin to start (exit ${kwin.child.exitCode}): ${kwin.log().slice(-800)}` });

    const env = { ...process.env, DISPLAY: display, WAYLAND_DISPLAY: path.join(runtime, 'wayland-petalune'),
      XDG_RUNTIME_DIR: runtime, DBUS_SESSION_BUS_ADDRESS: busAddress, XDG_CURRENT_DESKTOP: 'KDE', NO_AT_BRIDGE: '1' };
    delete env.XAUTHORITY;
    const [xhost, xhostArgs] = asDesktopUser('xhost', ['+si:localuser:root']);
    await waitFor(async () => {
      if (asRoot && !(await run(xhost, xhostArgs, { env, allowFailure: true })).ok) return false;
      return (await run('xdpyinfo', [], { env, allowFailure: true })).ok;
    }, { timeout: 20000, what: 'XWayland to accept clients' });
    return { env, runtime, output, width: WIDTH, height: HEIGHT, user: asRoot ? USER : undefined, log: kwin.log, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

// KWin's tools, built into the session's runtime folder.
const kwinTool = (session, name, options) =>
  buildTool(name, { into: fs.mkdtempSync(path.join(session.runtime, 'tool-')), ...options });
const toolSource = (file) => path.join(__dirname, 'tools', file);

async function startPointer(session) {
  const tool = await kwinTool(session, 'fake-pointer', {
    sources: [toolSource('fake_pointer.c'), POINTER_TOOL], packages: ['wayland-client'],
    protocols: ['/usr/share/plasma-wayland-protocols/fake-input.xml'],
  });
  const [command, args] = asDesktopUser(tool, []);
  return drivePointer(command, args, session.env);
}

// The composited output, as RGB pixels of a region.
const screenshot = (session, region) => screenshotRegion(session.output, region);

function kwinCall(session, method, ...args) {
  return run('gdbus', ['call', '--session', '--dest', 'org.kde.KWin', '--object-path', '/Scripting',
    '--method', `org.kde.kwin.Scripting.${method}`, ...args], { env: session.env });
}

// What the tests' scripts start with. KWin 6 renamed what they use
// (clientList to windowList, activeClient to activeWindow) and made the
// virtual desktops objects; these serve both.
const PRELUDE = `
  const windows = () => (workspace.windowList ?? workspace.clientList).call(workspace);
  const activate = (window) => {
    if ('activeWindow' in workspace) workspace.activeWindow = window;
    else workspace.activeClient = window;
  };
  const showDesktop = (number) => {
    if (typeof workspace.desktops === 'number') {
      workspace.desktops = Math.max(workspace.desktops, number);
      workspace.currentDesktop = number;
    } else {
      while (workspace.desktops.length < number) workspace.createDesktop(workspace.desktops.length, '');
      workspace.currentDesktop = workspace.desktops[number - 1];
    }
  };
`;

// Loads a KWin script (a fresh plugin name each time) without running it:
// run() runs it, and only it, through its own object, which KWin 6 keeps at
// /Scripting/Script<id> and KWin 5 at /<id>; unload() takes it out again.
let scripts = 0;
async function loadKwinScript(session, source) {
  scripts += 1;
  const name = `petalune-test-${scripts}`;
  const file = path.join(session.runtime, `${name}.js`);
  fs.writeFileSync(file, PRELUDE + source);
  giveToDesktopUser(file);
  const loaded = await kwinCall(session, 'loadScript', file, name);
  const id = Number(/^\((-?\d+),\)$/.exec(loaded.stdout.trim())?.[1]);
  if (!(id >= 0)) throw new Error(`KWin did not load ${name}: ${loaded.stdout}`);
  const runScript = async () => {
    for (const object of [`/Scripting/Script${id}`, `/${id}`]) {
      const ran = await run('gdbus', ['call', '--session', '--dest', 'org.kde.KWin', '--object-path', object,
        '--method', 'org.kde.kwin.Script.run'], { env: session.env, allowFailure: true });
      if (ran.ok) return;
    }
    throw new Error(`KWin offers no object to run ${name} (script ${id})`);
  };
  return { run: runScript, unload: () => kwinCall(session, 'unloadScript', name) };
}

// Runs a KWin script once; unload() takes it out again.
async function runKwinScript(session, source) {
  const script = await loadKwinScript(session, source);
  await script.run();
  return script;
}

// The value of a script expression, as JSON: the script prints it to KWin's
// log under a mark of its own.
let queries = 0;
async function kwinQuery(session, expression) {
  queries += 1;
  const mark = `petalune-test-answer-${queries}: `;
  const script = await runKwinScript(session, `print(${JSON.stringify(mark)} + JSON.stringify(${expression}));`);
  await script.unload();
  const line = await waitFor(() => session.log().split('\n').find((text) => text.includes(mark)),
    { timeout: 5000, what: `KWin's answer to ${expression}` });
  return JSON.parse(line.slice(line.indexOf(mark) + mark.length));
}

// A StatusNotifierWatcher, as Plasma's panel brings one (KWin alone has
// none): items() lists the items registered with it.
async function startStatusWatcher(session) {
  const tool = await kwinTool(session, 'sni-watcher', { sources: [toolSource('sni_watcher.c')], packages: ['gio-unix-2.0'] });
  const child = spawn(tool, [], { env: session.env, stdio: ['ignore', 'pipe', 'ignore'] });
  let output = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  await waitFor(() => output.startsWith('ready\n'), { timeout: 10000, what: 'the StatusNotifierWatcher' });
  return { items: () => output.split('\n').slice(1).filter(Boolean), stop: () => stopProcess(child) };
}

module.exports = { startKwin, startPointer, screenshot, loadKwinScript, runKwinScript, kwinQuery, startStatusWatcher };
