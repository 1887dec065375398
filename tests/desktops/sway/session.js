// A throwaway Wayland session for one test: sway on its headless backend
// (software rendering, no input devices) with XWayland, a pointer driven
// through wlroots' virtual pointer protocol, and screenshots with grim.
// sway refuses to run as root, so under root it runs as "nobody" and lets
// root's clients into its XWayland display.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { run, waitFor, stopProcess } = require('../../e2e/processes');
const { drivePointer } = require('../common/pointer');
const { parsePpm } = require('../common/scene');
const { asRoot, asDesktopUser, giveToDesktopUser } = require('../common/desktop-user');
const { buildTool, POINTER_TOOL } = require('../common/tools');

const WIDTH = 1920;
const HEIGHT = 1080;

async function startSway() {
  const runtime = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-sway-'));
  const envFile = path.join(runtime, 'session-env');
  fs.writeFileSync(path.join(runtime, 'config'), [
    'xwayland force',
    `output HEADLESS-1 resolution ${WIDTH}x${HEIGHT} position 0 0`,
    `exec sh -c 'printf "%s %s\\n" "$DISPLAY" "$WAYLAND_DISPLAY" > ${envFile}'`,
    '',
  ].join('\n'));
  fs.chmodSync(runtime, 0o700);
  giveToDesktopUser(runtime);
  const swayEnv = { PATH: process.env.PATH, HOME: runtime, XDG_RUNTIME_DIR: runtime,
    WLR_BACKENDS: 'headless', WLR_LIBINPUT_NO_DEVICES: '1', WLR_RENDERER: 'pixman' };
  const [command, args] = asDesktopUser('sway', ['-c', path.join(runtime, 'config')]);
  const sway = spawn(command, args, { env: swayEnv, stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  sway.stderr.on('data', (chunk) => { log += chunk; });
  const stop = async () => {
    await stopProcess(sway);
    fs.rmSync(runtime, { recursive: true, force: true });
  };
  try {
    const [display, wayland] = await waitFor(() => {
      const text = fs.existsSync(envFile) ? fs.readFileSync(envFile, 'utf8') : '';
      return text.endsWith('\n') ? text.trim().split(' ') : null;
    }, { timeout: 20000, what: `sway to start (exit ${sway.exitCode}): ${log.slice(-500)}` });
    const socket = fs.readdirSync(runtime).find((name) => name.startsWith('sway-ipc.'));
    // An absolute socket path: the program under test gets a runtime folder
    // of its own, against which a bare socket name would not resolve.
    const env = { ...process.env, DISPLAY: display, WAYLAND_DISPLAY: path.join(runtime, wayland), XDG_RUNTIME_DIR: runtime,
      SWAYSOCK: path.join(runtime, socket), NO_AT_BRIDGE: '1' };
    // XWayland lets in only its own user; root's clients are let in by name.
    const [xhost, xhostArgs] = asDesktopUser('xhost', ['+si:localuser:root']);
    await waitFor(async () => {
      if (asRoot && !(await run(xhost, xhostArgs, { env, allowFailure: true })).ok) return false;
      return (await run('xdpyinfo', [], { env, allowFailure: true })).ok;
    }, { timeout: 20000, what: 'XWayland to accept clients' });
    return { env, width: WIDTH, height: HEIGHT, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

// Built once per process.
let pointerTool;
const buildPointerTool = () => {
  pointerTool ??= buildTool('virtual-pointer', {
    sources: [path.join(__dirname, 'virtual_pointer', 'virtual_pointer.c'), POINTER_TOOL],
    packages: ['wayland-client'],
    protocols: [path.join(__dirname, 'virtual_pointer', 'wlr-virtual-pointer-unstable-v1.xml')],
  });
  return pointerTool;
};

// A pointer in the session: move(x, y) and click() resolve once the
// compositor has seen them.
async function startPointer(session) {
  const tool = await buildPointerTool();
  return drivePointer(tool, [String(session.width), String(session.height)], session.env);
}

// The composited output, as RGB pixels of a region.
async function screenshot(session, { x, y, width, height }) {
  const result = await run('grim', ['-g', `${x},${y} ${width}x${height}`, '-t', 'ppm', '-'],
    { env: session.env, encoding: 'buffer' });
  return parsePpm(result.stdout);
}

// The windows sway manages, by name, with their rectangles.
async function swayWindows(session) {
  const tree = JSON.parse((await run('swaymsg', ['-t', 'get_tree', '--raw'], { env: session.env })).stdout);
  const windows = {};
  const visit = (node) => {
    if (node.pid && node.name) windows[node.name] = node.rect;
    for (const child of [...(node.nodes ?? []), ...(node.floating_nodes ?? [])]) visit(child);
  };
  visit(tree);
  return windows;
}

module.exports = { startSway, startPointer, screenshot, swayWindows };
