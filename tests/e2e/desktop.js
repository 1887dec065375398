// A throwaway X11 desktop for one test: Xvfb on a free display number, the
// openbox window manager and the picom compositor (no GL under Xvfb, so
// picom draws with xrender). A resizable one runs Xephyr on such an Xvfb:
// Xvfb's screen keeps the size it started with, Xephyr's changes through
// RandR (xrandr -s), as a monitor's resolution does.
'use strict';

const { spawn } = require('node:child_process');
const { run, waitFor, stopProcess } = require('./processes');

const WIDTH = 1920;
const HEIGHT = 1080;

// The X server picks a free display number itself and writes it to the
// descriptor given with -displayfd, so parallel runs never collide.
function startServer(command, args, env = process.env) {
  return new Promise((resolve, reject) => {
    const server = spawn(command, ['-displayfd', '3', ...args, '-nolisten', 'tcp'],
      { env, stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let text = '';
    let log = '';
    server.stderr.on('data', (chunk) => { log += chunk; });
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) {
        server.stdio[3].destroy();
        server.stderr.destroy();
        resolve({ process: server, display: `:${text.trim()}` });
      }
    });
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`${command} ended (${code}) before reporting a display: ${log}`)));
  });
}

function startXvfb(width = WIDTH, height = HEIGHT) {
  return startServer('Xvfb', ['-screen', '0', `${width}x${height}x24`]);
}

// Xephyr in a window of a larger Xvfb: -resizeable lets RandR change its
// screen's size. Returns both servers, the outer one first.
async function startResizableServer() {
  const outer = await startXvfb(2560, 1600);
  try {
    const inner = await startServer('Xephyr', ['-screen', `${WIDTH}x${HEIGHT}`, '-resizeable'],
      { ...process.env, DISPLAY: outer.display });
    return [outer, inner];
  } catch (error) {
    await stopProcess(outer.process);
    throw error;
  }
}

async function startDesktopOnce({ resizable = false } = {}) {
  const servers = resizable ? await startResizableServer() : [await startXvfb()];
  const { process: xvfb, display } = servers[servers.length - 1];
  const env = { ...process.env, DISPLAY: display, NO_AT_BRIDGE: '1' };
  delete env.WAYLAND_DISPLAY;
  const started = servers.map((server) => server.process);
  const stop = async () => {
    for (const child of started.reverse()) await stopProcess(child);
  };
  try {
    const openbox = spawn('openbox', ['--sm-disable'], { env, stdio: 'ignore' });
    started.push(openbox);
    // The window manager announces itself on the root window once it runs.
    await waitFor(async () => (await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env })).stdout.includes('window id'),
      { timeout: 15000, what: `openbox to start on ${display} (exit ${openbox.exitCode})` });
    const picom = spawn('picom', ['--backend', 'xrender', '--no-fading-openclose'], { env, stdio: 'ignore' });
    started.push(picom);
    await waitFor(() => compositorRuns(env), { timeout: 15000, what: `picom to start on ${display}` });
  } catch (error) {
    await stop();
    throw error;
  }
  // The ids let benchmarks charge the X server and the compositor their share.
  const [openboxProcess, picomProcess] = started.slice(servers.length);
  const pids = { xvfb: xvfb.pid, openbox: openboxProcess.pid, picom: picomProcess.pid };
  return { display, env, width: WIDTH, height: HEIGHT, pids, stop };
}

// A desktop that fails to come up (a window manager that lost a race for
// the display under load) is torn down and started once more.
// resizable: its screen's size can be changed with xrandr -s.
async function startDesktop(options = {}) {
  try {
    return await startDesktopOnce(options);
  } catch (error) {
    console.error(`# starting the test desktop again after: ${error.message}`);
    return startDesktopOnce(options);
  }
}

// picom keeps a window of its own, named after it, while it runs.
async function compositorRuns(env) {
  const result = await run('xwininfo', ['-root', '-children'], { env, allowFailure: true });
  return result.stdout.includes('"picom"');
}

// Opens a plain X client (xev, xlogo ...) and waits for its window.
async function openClient(desktop, command, args, name) {
  const child = spawn(command, args, { env: desktop.env, stdio: ['ignore', 'pipe', 'ignore'] });
  let output = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  const id = await waitFor(async () => {
    const result = await run('xdotool', ['search', '--onlyvisible', '--name', name], { env: desktop.env, allowFailure: true });
    return result.ok ? result.stdout.trim().split('\n')[0] : null;
  }, { what: `${command} to show its window` });
  return { child, id, output: () => output, stop: () => stopProcess(child) };
}

// A screenshot of the whole composited screen, as an array of RGB pixels.
async function screenshotRegion(desktop, { x, y, width, height }) {
  const result = await run('import', ['-silent', '-window', 'root', '-crop', `${width}x${height}+${x}+${y}`,
    '+repage', '-depth', '8', 'rgb:-'], { env: desktop.env, encoding: 'buffer' });
  return { width, height, rgb: result.stdout };
}

// The contents of one window of the given size as it holds them itself,
// before any compositing, as RGB pixels (a transparent pixel reads as black).
async function screenshotWindow(desktop, id, { width, height }) {
  const result = await run('import', ['-silent', '-window', id, '-depth', '8', 'rgb:-'],
    { env: desktop.env, encoding: 'buffer' });
  return { width, height, rgb: result.stdout };
}

module.exports = { startDesktop, startXvfb, openClient, screenshotRegion, screenshotWindow };
