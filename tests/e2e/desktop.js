// A throwaway X11 desktop for one test: Xvfb on a free display number, the
// openbox window manager and the picom compositor (no GL under Xvfb, so
// picom draws with xrender).
'use strict';

const { spawn } = require('node:child_process');
const { run, waitFor, stopProcess } = require('./processes');

const WIDTH = 1920;
const HEIGHT = 1080;

// Xvfb picks a free display number itself and writes it to the descriptor
// given with -displayfd, so parallel runs never collide.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${WIDTH}x${HEIGHT}x24`,
      '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let text = '';
    let log = '';
    xvfb.stderr.on('data', (chunk) => { log += chunk; });
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) {
        xvfb.stdio[3].destroy();
        xvfb.stderr.destroy();
        resolve({ process: xvfb, display: `:${text.trim()}` });
      }
    });
    xvfb.on('error', reject);
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code}) before reporting a display: ${log}`)));
  });
}

async function startDesktopOnce() {
  const { process: xvfb, display } = await startXvfb();
  const env = { ...process.env, DISPLAY: display, NO_AT_BRIDGE: '1' };
  delete env.WAYLAND_DISPLAY;
  const started = [xvfb];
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
  const [, openboxProcess, picomProcess] = started;
  const pids = { xvfb: xvfb.pid, openbox: openboxProcess.pid, picom: picomProcess.pid };
  return { display, env, width: WIDTH, height: HEIGHT, pids, stop };
}

// A desktop that fails to come up (a window manager that lost a race for
// the display under load) is torn down and started once more.
async function startDesktop() {
  try {
    return await startDesktopOnce();
  } catch (error) {
    console.error(`# starting the test desktop again after: ${error.message}`);
    return startDesktopOnce();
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

module.exports = { startDesktop, startXvfb, openClient, screenshotRegion };
