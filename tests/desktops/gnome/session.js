// A throwaway GNOME Shell session for one test: the real gnome-shell,
// headless on Wayland with XWayland (a virtual monitor), or on Xorg (Xvfb
// and `gnome-shell --x11 --replace`) where this GNOME still has it. gnome-shell runs as "nobody" in a
// private mount namespace: it aborts where /run/systemd looks like a
// systemd machine without logind, and it needs a system bus, so both are
// replaced there by empty folders of its own. The shell's own session bus
// is the one the test's clients use, so the program's status item and the
// shell's extensions meet on it.
'use strict';

const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { run, sleep, waitFor, stopProcess } = require('../../e2e/processes');
const { asRoot, asDesktopUser, desktopFolder } = require('../common/desktop-user');

// Whether this GNOME still runs on Xorg (mutter 50 dropped its X11 backend).
function hasXorgSession() {
  const help = spawnSync('gnome-shell', ['--help'], { encoding: 'utf8' });
  return /--x11\b/.test(`${help.stdout}${help.stderr}`);
}

const WIDTH = 1920;
const HEIGHT = 1080;
const APPINDICATOR = 'ubuntu-appindicators@ubuntu.com';

const quote = (text) => `'${String(text).replace(/'/g, `'\\''`)}'`;

// kind: 'wayland' or 'x11'. extensions: uuids to enable (installed system
// wide, or copied from userExtensions: { uuid: folder } into the user's
// extension folder). monitor: the monitor's size in device pixels (at scale
// 1 until a test changes it).
async function startGnome({ kind = 'wayland', extensions = [], userExtensions = {},
  monitor = { width: WIDTH, height: HEIGHT } } = {}) {
  const size = `${monitor.width}x${monitor.height}`;
  const runtime = desktopFolder('petalune-gnome-', 0o755);
  const empty = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-gnome-empty-'));
  fs.mkdirSync(path.join(runtime, 'sysbus'));
  for (const [uuid, source] of Object.entries(userExtensions)) {
    const target = path.join(runtime, '.local/share/gnome-shell/extensions', uuid);
    fs.cpSync(source, target, { recursive: true });
  }
  if (asRoot) await run('chown', ['-R', 'nobody:nogroup', runtime]);
  const busFile = path.join(runtime, 'session-bus');
  const settings = [
    // Quick and steady: no animations, no blanking or locking mid-test.
    'gsettings set org.gnome.desktop.interface enable-animations false',
    'gsettings set org.gnome.desktop.session idle-delay 0',
    'gsettings set org.gnome.desktop.screensaver lock-enabled false',
    'gsettings set org.gnome.shell welcome-dialog-last-shown-version 99',
    `gsettings set org.gnome.shell disable-user-extensions ${extensions.length === 0}`,
    `gsettings set org.gnome.shell enabled-extensions ${quote(`[${extensions.map((e) => `'${e}'`).join(', ')}]`)}`,
  ];
  const shell = kind === 'wayland'
    ? [`exec gnome-shell --headless --wayland --virtual-monitor ${size} --wayland-display wayland-g`]
    : [`Xvfb -displayfd 4 -screen 0 ${size}x24 -nolisten tcp 4> ${runtime}/xvfb-display &`,
      `while ! grep -q . ${runtime}/xvfb-display 2>/dev/null; do sleep 0.05; done`,
      `export DISPLAY=:$(cat ${runtime}/xvfb-display)`,
      'echo "Using public X11 display $DISPLAY" >&2',
      'exec gnome-shell --x11 --replace'];
  const inner = path.join(runtime, 'inner.sh');
  fs.writeFileSync(inner, ['#!/bin/sh', `printf '%s\\n' "$DBUS_SESSION_BUS_ADDRESS" > ${busFile}.part`,
    `mv ${busFile}.part ${busFile}`, ...settings, ...shell, ''].join('\n'), { mode: 0o755 });
  const [command, args] = asDesktopUser('env', ['-i', `PATH=${process.env.PATH}`, `HOME=${runtime}`,
    `XDG_RUNTIME_DIR=${runtime}`, `XDG_SESSION_TYPE=${kind}`, 'XDG_CURRENT_DESKTOP=GNOME',
    'NO_AT_BRIDGE=1', 'dbus-run-session', '--', inner]);
  // (A root file system's fresh /run may have neither folder yet.)
  const outer = [
    'mkdir -p /run/systemd /run/dbus',
    `mount --bind ${empty} /run/systemd`,
    `mount --bind ${runtime}/sysbus /run/dbus`,
    `dbus-daemon --system --fork --print-pid > ${runtime}/sysbus.pid`,
    `exec ${[command, ...args].map(quote).join(' ')}`,
  ].join(' && ');
  const child = spawn('unshare', ['--mount', 'sh', '-c', outer],
    { stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  let log = '';
  child.stdout.on('data', (chunk) => { log += chunk; });
  child.stderr.on('data', (chunk) => { log += chunk; });

  const stop = async () => {
    try { process.kill(-child.pid, 'SIGTERM'); } catch { /* gone */ }
    await Promise.race([stopProcess(child), sleep(3000)]);
    try { process.kill(-child.pid, 'SIGKILL'); } catch { /* gone */ }
    const sysbus = path.join(runtime, 'sysbus.pid');
    if (fs.existsSync(sysbus)) {
      try { process.kill(Number(fs.readFileSync(sysbus, 'utf8')), 'SIGKILL'); } catch { /* gone */ }
    }
    fs.rmSync(runtime, { recursive: true, force: true });
    fs.rmSync(empty, { recursive: true, force: true });
  };
  try {
    const display = await waitFor(() => /Using public X11 display (:\d+)/.exec(log)?.[1],
      { timeout: 60000, what: `gnome-shell to start its X display (exit ${child.exitCode}): ${log.slice(-800)}` });
    const bus = fs.readFileSync(busFile, 'utf8').trim();
    const env = { PATH: process.env.PATH, HOME: runtime, XDG_RUNTIME_DIR: runtime, DISPLAY: display,
      DBUS_SESSION_BUS_ADDRESS: bus, XDG_CURRENT_DESKTOP: 'GNOME', XDG_SESSION_TYPE: kind, NO_AT_BRIDGE: '1',
      LANG: 'C.UTF-8' };
    if (kind === 'wayland') {
      env.WAYLAND_DISPLAY = 'wayland-g';
      const auth = await waitFor(() => fs.readdirSync(runtime).find((n) => n.startsWith('.mutter-Xwaylandauth.')),
        { what: 'the XWayland authority file' });
      env.XAUTHORITY = path.join(runtime, auth);
    }
    const session = { kind, env, width: monitor.width, height: monitor.height, runtime, stop, log: () => log };
    // The shell is up once it owns its D-Bus name and answers.
    await waitFor(async () => (await userRun(session, 'gdbus', ['call', '--session', '--dest', 'org.gnome.Shell',
      '--object-path', '/org/gnome/Shell', '--method', 'org.freedesktop.DBus.Properties.Get',
      'org.gnome.Shell', 'ShellVersion'], { allowFailure: true })).ok, { timeout: 60000, what: `the shell's D-Bus name: ${log.slice(-800)}` });
    return session;
  } catch (error) {
    await stop();
    throw error;
  }
}

// Runs a command as the session's user, in its environment.
function userRun(session, command, args, options = {}) {
  const [c, a] = asDesktopUser(command, args);
  return run(c, a, { env: session.env, ...options });
}

// Starts a long-running client as the session's user; its stdout is kept.
function userSpawn(session, command, args, { env = {} } = {}) {
  const [c, a] = asDesktopUser(command, args);
  const child = spawn(c, a, { env: { ...session.env, ...env }, stdio: ['pipe', 'pipe', 'pipe'] });
  let output = '';
  let errors = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  child.stderr.on('data', (chunk) => { errors += chunk; });
  return { child, output: () => output, errors: () => errors, stop: () => stopProcess(child) };
}

module.exports = { startGnome, userRun, userSpawn, hasXorgSession, APPINDICATOR, WIDTH, HEIGHT };
