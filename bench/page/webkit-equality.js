#!/usr/bin/env node
// Compares, inside the real program (WebKitGTK under Xvfb, built in build/),
// the page's own drawing with the plain drawing of
// tests/browser/support/literal-drawing.js on the very same particle state:
// for each mode and night setting it draws a few frames' worth of the scene
// both ways and prints how many channel values differ and by how much at most.
// A diagnostic, not a test: Chromium is where the page's pixels are pinned
// (tests/browser/drawing-equality.test.js); this shows what the real web view
// makes of the same calls.
//
//   node bench/page/webkit-equality.js

'use strict';

const { startDesktop } = require('../../tests/e2e/desktop');
const { startPetalune } = require('../../tests/e2e/petalune');
const { LITERAL_DRAWING_SCRIPT } = require('../../tests/browser/support/literal-drawing');

const COMPARE = `(() => {
  setPaused(true);
  const grab = () => ({ drawSprite, drawSoftGlow, drawNightBackground, drawBackground,
    light: MagicLight.prototype.draw, spark: SparkLine.prototype.draw,
    sparkle: Sparkle.prototype.draw, tree: AruvelTree.prototype.draw });
  const mine = grab();
  window.__useLiteralDrawing();
  const plain = grab();
  const use = (s) => {
    drawSprite = s.drawSprite; drawSoftGlow = s.drawSoftGlow;
    drawNightBackground = s.drawNightBackground; drawBackground = s.drawBackground;
    MagicLight.prototype.draw = s.light; SparkLine.prototype.draw = s.spark;
    Sparkle.prototype.draw = s.sparkle; AruvelTree.prototype.draw = s.tree;
  };
  const pools = { aruvel: aruvelDrifts, magic: magicLights, spark: sparkLines, veridelle: veridelleDrifts };
  const draw = (s, time) => {
    use(s);
    markAllDrawn(); // the other drawing was on the canvas: clear all of it
    clearCanvas();
    drawBackground(time);
    // The plain background leaves the trees to the frame, as the plain loop does.
    if (s.drawBackground === plain.drawBackground) for (const t of trees) t.draw();
    for (const p of sparkles) p.draw();
    const pool = pools[state.mode];
    for (let i = 0; i < pool.length; i += 1) if (shouldDraw(i / pool.length)) pool[i].draw(time);
    return ctx.getImageData(0, 0, canvas.width, canvas.height).data;
  };
  const compare = (a, b) => {
    let max = 0;
    let values = 0;
    for (let i = 0; i < a.length; i += 1) {
      const d = Math.abs(a[i] - b[i]);
      if (d) values += 1;
      if (d > max) max = d;
    }
    return { values, max };
  };
  const rows = [];
  state.paused = false;
  for (const mode of ['aruvel', 'magic', 'spark', 'veridelle']) {
    for (const night of [false, true]) {
      state.mode = mode;
      state.showNight = night;
      for (const time of [1000, 5000, 9000]) {
        for (const p of sparkles) p.update(time);
        for (const p of pools[mode]) p.update(time);
        const b = draw(plain, time);
        const a = draw(mine, time);
        const again = draw(mine, time);
        const plainAgain = draw(plain, time);
        rows.push({ mode, night, time, mineVsPlain: compare(a, b), mineVsMine: compare(a, again), plainVsPlain: compare(b, plainAgain) });
      }
    }
  }
  use(mine);
  return rows;
})()`;

async function main() {
  const desktop = await startDesktop();
  const app = await startPetalune(desktop);
  try {
    await app.evaluate(`(() => { ${LITERAL_DRAWING_SCRIPT}; return 1; })()`);
    const rows = await app.evaluate(COMPARE);
    console.log('mode      night time   mine vs plain (values, max)   mine twice   plain twice');
    for (const r of rows) {
      const f = ({ values, max }) => `${values}, ${max}`.padEnd(12);
      console.log(`${r.mode.padEnd(9)} ${String(r.night).padEnd(5)} ${String(r.time).padEnd(6)} ${f(r.mineVsPlain).padEnd(29)} ${f(r.mineVsMine)} ${f(r.plainVsPlain)}`);
    }
  } finally {
    await app.stop();
    await desktop.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
