// What the desktop session tests look at: windows that log their clicks,
// petals in a screenshot, and the places over a window to look and click.
'use strict';

const { spawn } = require('node:child_process');
const { sleep } = require('../../e2e/processes');

// A client whose standard output is kept; added to `clients` for stopping.
function startClient(clients, command, args, env) {
  const child = spawn(command, args, { env, stdio: ['ignore', 'pipe', 'ignore'] });
  let output = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  clients.push(child);
  return { child, output: () => output };
}

const clicksOf = (text, pattern) => (text.match(pattern) ?? []).length;

// The windows the overlay is looked at over, each started for a session and
// returning how many presses it has logged so far: weston-eventdemo as a
// native Wayland client (titled EventDemo; without DISPLAY it cannot fall
// back to X) and xev as an X client (named xbeneath).
function startNativeWindow(clients, session) {
  const env = { ...session.env };
  delete env.DISPLAY;
  const client = startClient(clients, 'stdbuf', ['-oL', 'weston-eventdemo', '--log-button'], env);
  return () => clicksOf(client.output(), /state: pressed/g);
}

function startXWindow(clients, session) {
  const client = startClient(clients, 'stdbuf', ['-oL', 'xev', '-event', 'button', '-name', 'xbeneath'], session.env);
  return () => clicksOf(client.output(), /ButtonPress/g);
}

// A binary PPM (what grim and our KWin screenshot tool print) as RGB pixels.
function parsePpm(buffer) {
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(buffer.subarray(0, 40).toString('latin1'));
  if (!header) throw new Error('not a binary PPM image');
  return { width: Number(header[1]), height: Number(header[2]), rgb: buffer.subarray(header[0].length) };
}

// Petal pixels: pink, and not the pure red rectangle eventdemo draws.
function petalPixels(shot) {
  let count = 0;
  for (let i = 0; i < shot.rgb.length; i += 3) {
    const [r, g, b] = [shot.rgb[i], shot.rgb[i + 1], shot.rgb[i + 2]];
    if (r > 150 && r > g + 12 && g > 60 && b > 60) count += 1;
  }
  return count;
}

// White pixels: xev's window.
function whitePixels(shot) {
  let count = 0;
  for (let i = 0; i < shot.rgb.length; i += 3) {
    if (shot.rgb[i] > 240 && shot.rgb[i + 1] > 240 && shot.rgb[i + 2] > 240) count += 1;
  }
  return count;
}

// The lower part of a window: clear of its title and of eventdemo's red box.
const below = (rect) => ({ x: rect.x + 20, y: rect.y + 300, width: rect.width - 40, height: rect.height - 340 });
const middle = (rect) => ({ x: rect.x + Math.round(rect.width / 2), y: rect.y + Math.round(rect.height * 0.7) });

// Puts the pointer at a place and moves it a little there: XWayland (22.1,
// under sway 1.7) drops clicks that come right after the pointer enters one
// of its windows from a native one, until a motion inside has arrived.
async function pointAt(pointer, { x, y }) {
  await pointer.move(x - 3, y - 3);
  await sleep(200);
  await pointer.move(x, y);
  await sleep(200);
}

module.exports = { startNativeWindow, startXWindow, clicksOf, parsePpm, petalPixels, whitePixels, below, middle, pointAt };
