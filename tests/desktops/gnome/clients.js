// What the GNOME session tests put into a session: a pointer driven through
// mutter's RemoteDesktop API (xdotool on Xorg, where XTEST is the same
// thing), windows that log their clicks, screenshots, and the program
// itself on the shell's own session bus.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { run, sleep, waitFor, stopProcess, exited } = require('../../e2e/processes');
const { Petalune, BINARY } = require('../../e2e/petalune');
const { userRun, userSpawn } = require('./session');
const { asDesktopUser, desktopFolder } = require('../common/desktop-user');
const { buildTool } = require('../common/tools');
const { parsePpm } = require('../common/scene');

// The helper programs, built once per test process.
let tools;
function buildTools() {
  const source = (name) => path.join(__dirname, 'tools', name);
  tools ??= Promise.all([
    buildTool('remote-pointer', { sources: [source('remote_pointer.c')], packages: ['gio-2.0'] }),
    buildTool('click-window', { sources: [source('click_window.c')], packages: ['gtk+-3.0'] }),
    buildTool('shell-screenshot', { sources: [source('shell_screenshot.c')], packages: ['gio-2.0'] }),
  ]).then(([pointer, window, shot]) => ({ pointer, window, shot }));
  return tools;
}

// move(x, y), click() and key(...keysyms) (pressed in order, released in
// reverse: a shortcut) resolve once the shell took them.
async function startPointer(session) {
  if (session.kind === 'x11') {
    const xdotool = (...args) => run('xdotool', args, { env: session.env });
    return {
      move: (x, y) => xdotool('mousemove', String(x), String(y)),
      click: () => xdotool('click', '1'),
      key: async (...keysyms) => {
        const names = keysyms.map((k) => `0x${k.toString(16)}`);
        for (const name of names) await xdotool('keydown', name);
        for (const name of names.reverse()) await xdotool('keyup', name);
      },
      stop: async () => {},
    };
  }
  const { pointer } = await buildTools();
  const client = userSpawn(session, pointer, [String(session.width), String(session.height)]);
  let pending = '';
  let waiting = [];
  client.child.stdout.on('data', (chunk) => {
    pending += chunk;
    const lines = pending.split('\n');
    pending = lines.pop();
    for (const line of lines) waiting.shift()?.(line);
  });
  const next = () => new Promise((resolve) => waiting.push(resolve));
  const ready = await next();
  if (ready !== 'ready') throw new Error(`the remote pointer did not start: ${ready} ${client.errors()}`);
  const send = async (command) => {
    const answer = next();
    client.child.stdin.write(`${command}\n`);
    const line = await answer;
    if (line !== 'ok') throw new Error(`the remote pointer refused ${command}: ${line}`);
    // The shell hands the event to its input thread; give it a frame.
    await sleep(50);
  };
  return {
    move: (x, y) => send(`move ${Math.round(x)} ${Math.round(y)}`),
    click: () => send('click'),
    key: (...keysyms) => send(`key ${keysyms.join(' ')}`),
    stop: () => { client.child.stdin.end(); waiting = []; return client.stop(); },
  };
}

const ESCAPE = 0xff1b;
const SUPER = 0xffeb;
const PAGE_DOWN = 0xff56;

// The shell opens its overview once it has started; Escape closes it.
async function overviewActive(session) {
  const result = await userRun(session, 'gdbus', ['call', '--session', '--dest', 'org.gnome.Shell',
    '--object-path', '/org/gnome/Shell', '--method', 'org.freedesktop.DBus.Properties.Get',
    'org.gnome.Shell', 'OverviewActive']);
  return result.stdout.includes('true');
}

async function leaveOverview(session, pointer) {
  const active = () => overviewActive(session);
  await waitFor(active, { timeout: 10000, what: 'the overview at start' }).catch(() => {});
  await waitFor(async () => {
    if (!(await active())) return true;
    await pointer.key(ESCAPE);
    await sleep(500);
    return false;
  }, { timeout: 20000, interval: 0, what: 'the overview to close' });
}

// A window that logs its clicks: native (Wayland) or X (through XWayland on
// a Wayland session). how: '', 'maximized' or 'fullscreen'.
async function startClickWindow(session, { native, title, how = '' }) {
  const { window } = await buildTools();
  const env = native ? { GDK_BACKEND: 'wayland', DISPLAY: '' } : { GDK_BACKEND: 'x11', WAYLAND_DISPLAY: '' };
  const client = userSpawn(session, window, [title, how], { env });
  await waitFor(() => client.output().includes('mapped'), { what: `the window ${title}: ${client.errors()}` });
  return { ...client, presses: () => client.output().split('\n').filter((l) => l.startsWith('press')).length };
}

// The composited screen as RGB pixels, as the shell itself shows it.
async function screenshot(session) {
  const { shot } = await buildTools();
  const file = path.join(session.runtime, `shot-${process.hrtime.bigint()}.png`);
  await userRun(session, shot, [file], { timeout: 40000 });
  const ppm = await run('convert', [file, 'ppm:-'], { encoding: 'buffer' });
  fs.rmSync(file, { force: true });
  return parsePpm(ppm.stdout);
}

// The program, run as the session's user on the shell's session bus (the
// tray lives there, and so does any extension the program talks to).
class PetaluneInSession extends Petalune {
  get supervisorPid() {
    return Promise.resolve(this.session.pid);
  }

  async stop() {
    await stopProcess(this.session);
    fs.rmSync(this.home, { recursive: true, force: true });
  }
}

// One start of the program; throws with its output when its page has not
// loaded or its status item has not shown in time.
async function startPetalune(session, { settings, binary = BINARY, extraEnv = {}, waitForMenu = true } = {}) {
  const home = desktopFolder('petalune-home-');
  const settingsFile = path.join(home, '.config', 'com.petalune', 'settings.json');
  if (settings !== undefined) {
    fs.mkdirSync(path.dirname(settingsFile), { recursive: true });
    fs.writeFileSync(settingsFile, settings);
    await run('chown', ['-R', 'nobody:nogroup', home]);
  }
  const env = { ...session.env, HOME: home, ...extraEnv };
  const logFile = path.join(home, 'output.log');
  const log = fs.openSync(logFile, 'w');
  const child = spawn(...asDesktopUser(binary, []), { env, stdio: ['ignore', log, log] });
  fs.closeSync(log);
  const output = () => (fs.existsSync(logFile) ? fs.readFileSync(logFile, 'utf8') : '');
  const app = new PetaluneInSession({ session: child, binary, home, settingsFile, env, output, asUser: asDesktopUser });
  try {
    const started = await waitFor(async () => {
      if (output().includes('Petalune is already running')) return 'refused';
      return (await app.evaluate('typeof state === "object" && typeof pointer === "object"')) && 'loaded';
    }, { timeout: 60000, what: 'the page to load' });
    // One copy per user: a copy of this user's elsewhere on the machine (in
    // another session, or a test's left behind) keeps this one out.
    if (started === 'refused') throw new Error('another copy of Petalune runs as this user on this machine');
    if (waitForMenu) await waitFor(() => app.findMenu(), { timeout: 30000, what: 'the status item' });
  } catch (error) {
    const printed = output();
    // What the session's user was running, and where each process waited.
    const processes = await run('ps', ['-u', 'nobody', '-o', 'pid,ppid,stat,wchan:24,etime,args'])
      .then((result) => result.stdout, (failure) => String(failure));
    await app.stop();
    throw new Error(`${error.message}\nprogram output:\n${printed}\nprocesses:\n${processes}`);
  }
  return app;
}

module.exports = { buildTools, startPointer, leaveOverview, overviewActive, startClickWindow, screenshot,
  startPetalune, ESCAPE, SUPER, PAGE_DOWN, exited };
