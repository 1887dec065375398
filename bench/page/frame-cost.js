#!/usr/bin/env node
// Frame cost of the overlay page in headless Chromium (software raster, as
// with --disable-gpu): times animate() calls per mode, with and without the
// night sky, each followed by a one-pixel read so the canvas work is done,
// not just queued. Prints milliseconds per frame. Not a test: numbers vary
// with the machine and its load.
//
//   node bench/page/frame-cost.js [--frames N] [--width W] [--height H]

'use strict';

const { parseArgs } = require('node:util');
const { launchBrowser, startServer } = require('../../tests/browser/support/browser');

const { values } = parseArgs({
  options: {
    frames: { type: 'string', default: '120' },
    width: { type: 'string', default: '1920' },
    height: { type: 'string', default: '1080' },
  },
});
const frames = Number(values.frames);
const viewport = { width: Number(values.width), height: Number(values.height) };

const SCENES = [];
for (const night of [false, true]) {
  for (const mode of ['aruvel', 'veridelle', 'magic', 'spark']) {
    for (const focus of ['normal', 'quiet']) SCENES.push({ mode, night, focus });
  }
}

async function main() {
  const server = await startServer();
  const browser = await launchBrowser();
  try {
    const page = await browser.context.newPage();
    await page.setViewportSize(viewport);
    await page.goto(`${server.url}/index.html`);
    console.log(`viewport ${viewport.width} x ${viewport.height}, ${frames} frames per scene`);
    console.log('mode       focus   night   ms/frame');
    for (const scene of SCENES) {
      const msPerFrame = await page.evaluate(
        ({ mode, night, focus, count }) => {
          setPaused(true); // stop the display-driven loop; frames are driven here
          state.paused = false;
          state.mode = mode;
          state.focus = focus;
          state.showNight = night;
          const run = (n, from) => {
            for (let i = 0; i < n; i += 1) {
              animate(from + i * 16.7);
              cancelAnimationFrame(state.animationFrame);
              ctx.getImageData(0, 0, 1, 1);
            }
          };
          run(10, 0); // warm up
          const start = performance.now();
          run(count, 1000);
          return (performance.now() - start) / count;
        },
        { ...scene, count: frames },
      );
      console.log(
        `${scene.mode.padEnd(10)} ${scene.focus.padEnd(7)} ${String(scene.night).padEnd(7)} ${msPerFrame.toFixed(2)}`,
      );
    }
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
