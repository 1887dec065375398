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
const { run, waitFor, stopProcess } = require('../e2e/processes');
const { drivePointer } = require('./pointer');
const { parsePpm } = require('./scene');

const WIDTH = 1920;
const HEIGHT = 1080;
const NOBODY = 65534;

const asRoot = process.getuid() === 0;
const asSwayUser = (command, args) => (asRoot
  ? ['setpriv', ['--reuid=nobody', '--regid=nogroup', '--clear-groups', command, ...args]]
  : [command, args]);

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
  if (asRoot) fs.chownSync(runtime, NOBODY, NOBODY);
  const swayEnv = { PATH: process.env.PATH, HOME: runtime, XDG_RUNTIME_DIR: runtime,
    WLR_BACKENDS: 'headless', WLR_LIBINPUT_NO_DEVICES: '1', WLR_RENDERER: 'pixman' };
  const [command, args] = asSwayUser('sway', ['-c', path.join(runtime, 'config')]);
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
    const [xhost, xhostArgs] = asSwayUser('xhost', ['+si:localuser:root']);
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

// Builds the virtual pointer tool once per process.
let pointerTool;
async function buildPointerTool() {
  if (pointerTool) return pointerTool;
  const source = path.join(__dirname, 'virtual_pointer');
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'petalune-pointer-'));
  const xml = path.join(source, 'wlr-virtual-pointer-unstable-v1.xml');
  await run('wayland-scanner', ['client-header', xml, path.join(out, 'wlr-virtual-pointer-unstable-v1-client-protocol.h')]);
  await run('wayland-scanner', ['private-code', xml, path.join(out, 'protocol.c')]);
  const flags = (await run('pkg-config', ['--cflags', '--libs', 'wayland-client'])).stdout.trim().split(/\s+/);
  await run('cc', ['-O2', '-Wall', '-Wextra', '-Werror', '-I', out, '-I', __dirname, '-o', path.join(out, 'virtual-pointer'),
    path.join(source, 'virtual_pointer.c'), path.join(__dirname, 'pointer_tool.c'), path.join(out, 'protocol.c'), ...flags]);
  pointerTool = path.join(out, 'virtual-pointer');
  process.on('exit', () => fs.rmSync(out, { recursive: true, force: true }));
  return pointerTool;
}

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
