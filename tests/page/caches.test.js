'use strict';

// What the page keeps from one frame to the next (glows, outlines, the boxes
// it drew into), and that each is made again exactly when it would go stale.

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage } = require('./support/realm');

const close = (actual, expected, message) =>
  assert.ok(Math.abs(actual - expected) < 1e-9, `${message}: expected ${expected}, got ${actual}`);

// One light, placed in the window, drawn at the given time.
function drawLight(page, time = 500) {
  page.ctx.clearLog();
  page.run(`magicLights[0].x = 300; magicLights[0].y = 300; magicLights[0].draw(${time})`);
  return {
    made: page.ctx.ops('createRadialGradient'),
    fills: page.ctx.ops('fillRect'),
  };
}

test('a light keeps its two glows until its drawn radius or its hue changes', () => {
  const page = loadPage({ width: 1000, height: 800 });
  const first = drawLight(page);
  assert.equal(first.made.length, 2, 'made on the first draw');
  const size = page.run('magicLights[0].size');
  close(first.made[0].args[5], size * 5.2, 'outer radius');
  close(first.made[1].args[5], size * 1.7, 'inner radius');

  const again = drawLight(page, 900);
  assert.equal(again.made.length, 0, 'kept for the next frame');
  assert.deepEqual(
    again.fills.map((c) => c.fillStyle),
    first.made.map((c) => c.gradient),
    'and filled again',
  );
  close(again.fills[0].args[2], size * 5.2 * 2, 'over the same square');

  for (const [change, label, factor] of [
    ["state.focus = 'play'", 'a stronger profile', 1.12],
    ["state.focus = 'quiet'", 'a quieter profile', 0.82],
  ]) {
    page.run(change);
    const after = drawLight(page);
    assert.equal(after.made.length, 2, label);
    close(after.made[0].args[5], size * factor * 5.2, `${label}: outer radius`);
    assert.deepEqual(after.fills.map((c) => c.fillStyle), after.made.map((c) => c.gradient), label);
  }

  page.run("state.focus = 'normal'; magicLights[0].reset(false)");
  const respawned = drawLight(page);
  assert.equal(respawned.made.length, 2, 'a respawn makes new glows');
  const hue = page.run('magicLights[0].hue');
  assert.equal(respawned.made[0].gradient.stops[0][1], `hsla(${hue}, 96%, 88%, 0.34)`, 'in the new hue');
});

test('a spark keeps its outlines until its drawn length or size changes', () => {
  const page = loadPage({ width: 1000, height: 800 });
  const shapes = () => page.run('(() => { const s = sparkLines[0]; return [s.longRay, s.shortRay, s.coreDisc, s.haloDisc]; })()');
  const draw = () => {
    page.ctx.clearLog();
    page.run('sparkLines[0].x = 200; sparkLines[0].y = 200; sparkLines[0].draw(100)');
    return page.ctx.ops('fill').map((c) => c.args[0]);
  };
  draw();
  const kept = shapes();
  assert.ok(kept.every((shape) => shape !== null));
  assert.deepEqual(draw(), [kept[0], kept[1], kept[0], kept[1], kept[2], kept[3]], 'the same outlines on the next frame');

  page.run("state.focus = 'play'");
  const grown = draw();
  assert.notEqual(grown[0], kept[0], 'a new strength makes new outlines');
  const length = page.run('sparkLines[0].length');
  close(grown[0].calls[1].args[2], length * 1.12, 'at the new length');

  page.run('sparkLines[0].reset(false)');
  const fresh = draw();
  close(fresh[0].calls[1].args[2], page.run('sparkLines[0].length') * 1.12, 'a respawn draws its own length');
});

test('tree blossom glows are made on the first paint and reused after', () => {
  const page = loadPage({ width: 1200, height: 700 });
  page.run('state.showNight = true');
  page.ctx.clearLog();
  page.run('trees[0].draw()');
  const made = page.ctx.ops('createRadialGradient');
  assert.equal(made.length, 76);
  page.ctx.clearLog();
  page.run('trees[0].draw()');
  assert.equal(page.ctx.ops('createRadialGradient').length, 0);
  assert.deepEqual(page.ctx.ops('fillRect').map((c) => c.fillStyle), made.map((c) => c.gradient));
});

// The device-pixel corners of every stamp, glow and star drawn in a frame.
function drawnCorners(page) {
  const corners = [];
  const at = ([a, b, c, d, e, f], x, y) => [a * x + c * y + e, b * x + d * y + f];
  for (const call of page.ctx.calls) {
    if (call.op === 'drawImage') {
      const [image, x, y] = call.args;
      for (const [u, v] of [[0, 0], [1, 0], [0, 1], [1, 1]]) corners.push(at(call.transform, x + u * image.width, y + v * image.height));
    } else if (call.op === 'fillRect' && call.fillStyle && call.fillStyle.kind === 'radial') {
      const [x, y, w, h] = call.args;
      for (const [u, v] of [[0, 0], [1, 0], [0, 1], [1, 1]]) corners.push(at(call.transform, x + u * w, y + v * h));
    } else if (call.op === 'fill' && call.args[0] && call.args[0].calls) {
      // A star's halo is its widest part; its rays are checked by their tips.
      for (const part of call.args[0].calls) {
        const [px, py, r] = part.op === 'arc' ? part.args : [part.args.at(-2), part.args.at(-1), 0];
        for (const [u, v] of [[-1, -1], [1, -1], [-1, 1], [1, 1]]) corners.push(at(call.transform, px + u * r, py + v * r));
      }
    }
  }
  return corners;
}

test('a frame clears every box that the frame before drew into, and only those', () => {
  for (const [mode, dpr] of [['aruvel', 1], ['magic', 2], ['spark', 1], ['veridelle', 2]]) {
    const page = loadPage({ width: 1200, height: 700, devicePixelRatio: dpr });
    page.run(`state.mode = '${mode}'`);
    page.frame(1000); // the first frame after load clears the whole canvas
    page.ctx.clearLog();
    page.frame(1016);
    const corners = drawnCorners(page);
    assert.ok(corners.length > 100, `${mode}: something is drawn`);
    // One box per stamp, light (two glows) or star (six fills).
    const shapes = {
      aruvel: page.ctx.ops('drawImage').length,
      veridelle: page.ctx.ops('drawImage').length,
      magic: page.ctx.ops('fillRect').length / 2,
      spark: page.ctx.ops('fill').length / 6,
    }[mode];
    page.ctx.clearLog();
    page.frame(1032);
    const clears = [];
    for (const call of page.ctx.calls) {
      if (call.op === 'drawImage' || call.op === 'fill' || call.op === 'fillRect') break;
      if (call.op === 'clearRect') clears.push(call);
    }
    assert.equal(clears.length, shapes, `${mode}: a box for each shape, not the whole canvas`);
    for (const clear of clears) {
      assert.deepEqual(clear.transform, [1, 0, 0, 1, 0, 0], 'cleared in device pixels');
      assert.ok(clear.args.every(Number.isInteger), 'on whole pixels');
    }
    // A corner beyond the canvas counts where it meets the canvas's edge.
    const clamp = (v, max) => Math.min(max - 1, Math.max(1, v));
    const cleared = ([cx, cy]) => {
      if (cx < -1 || cy < -1 || cx > page.canvas.width + 1 || cy > page.canvas.height + 1) return true;
      const x = clamp(cx, page.canvas.width);
      const y = clamp(cy, page.canvas.height);
      return clears.some(({ args: [l, t, w, h] }) => x >= l + 1 && x <= l + w - 1 && y >= t + 1 && y <= t + h - 1);
    };
    const missed = corners.filter((corner) => !cleared(corner));
    assert.deepEqual(missed, [], `${mode}: every drawn corner lies a pixel inside a cleared box`);
  }
});

test('the whole canvas is cleared when the last frame is not known box by box', () => {
  const page = loadPage({ width: 1200, height: 700 });
  const wholeClear = () => {
    page.ctx.clearLog();
    page.frame(page.now = (page.now ?? 1000) + 16);
    const [first] = page.ctx.ops('clearRect');
    return first.args.join() === '0,0,1200,700' || first.args.join() === `0,0,${page.window.innerWidth},${page.window.innerHeight}`;
  };
  assert.equal(wholeClear(), true, 'the first frame');
  assert.equal(wholeClear(), false, 'a frame after a frame of blossoms');
  page.run('state.showNight = true');
  wholeClear();
  page.run('state.showNight = false');
  assert.equal(wholeClear(), true, 'after the night sky');
  assert.equal(wholeClear(), false);
  page.resizeTo(1200, 700, 1);
  assert.equal(wholeClear(), true, 'after a resize');
  assert.equal(wholeClear(), false);
  page.window.innerWidth = 1100; // the window changed, its resize event not yet run
  assert.equal(wholeClear(), true, 'while the canvas does not fit the window');
  assert.deepEqual(page.ctx.ops('clearRect')[0].args, [0, 0, 1100, 700], 'the same clear as ever');
});

test('shapes wholly outside the canvas are not drawn, shapes that touch it are', () => {
  const page = loadPage({ width: 1000, height: 800 });
  const cases = [
    // x, y, drawn
    [500, 400, true],
    // Turned by 0.7, a stamp of size 18 reaches 29 px to each side.
    [-25, 400, true],
    [-35, 400, false],
    [500, 835, false],
    [1025, 400, true],
    [1035, 400, false],
  ];
  for (const [x, y, drawn] of cases) {
    page.ctx.clearLog();
    page.run(`drawSprite(getSprite('petal', petalColors[0]), ${x}, ${y}, 18, 0.7, 1, 1)`);
    assert.equal(page.ctx.ops('drawImage').length, drawn ? 1 : 0, `stamp at ${x}, ${y}`);
  }
});
