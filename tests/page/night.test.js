'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, sequence } = require('./support/realm');

const close = (actual, expected, message) =>
  assert.ok(Math.abs(actual - expected) < 1e-9, `${message}: expected ${expected}, got ${actual}`);

const SKY = [
  [0, 'rgba(18, 7, 24, 0.84)'],
  [0.46, 'rgba(35, 14, 36, 0.74)'],
  [1, 'rgba(5, 5, 12, 0.88)'],
];
const MOON = [
  [0, 'rgba(255, 238, 225, 0.18)'],
  [0.28, 'rgba(255, 210, 222, 0.08)'],
  [1, 'rgba(255, 210, 222, 0)'],
];
const VIGNETTE = [
  [0, 'rgba(0, 0, 0, 0)'],
  [1, 'rgba(0, 0, 0, 0.32)'],
];

const PAINT_OPS = ['clearRect', 'createLinearGradient', 'createRadialGradient', 'fillRect', 'drawImage', 'stroke', 'clip'];

// What one context was asked to paint, with the transform of each call.
const painted = (context) => context.calls.filter((c) => PAINT_OPS.includes(c.op));

function assertSky([gradient, fill], w, h, scale) {
  assert.equal(gradient.op, 'createLinearGradient');
  assert.deepEqual(gradient.args, [0, 0, 0, h]);
  assert.deepEqual(gradient.gradient.stops, SKY);
  assert.deepEqual([fill.op, fill.args, fill.fillStyle], ['fillRect', [0, 0, w, h], gradient.gradient]);
  assert.deepEqual(fill.transform, [scale, 0, 0, scale, 0, 0]);
}

function assertVignette([gradient, fill], w, h, scale) {
  assert.equal(gradient.op, 'createRadialGradient');
  assert.deepEqual(gradient.args, [0.5 * w, 0.52 * h, 0.12 * h, 0.5 * w, 0.52 * h, 0.82 * h]);
  assert.deepEqual(gradient.gradient.stops, VIGNETTE);
  assert.deepEqual([fill.op, fill.args, fill.fillStyle], ['fillRect', [0, 0, w, h], gradient.gradient]);
  assert.deepEqual(fill.transform, [scale, 0, 0, scale, 0, 0]);
}

test('the still night scene is painted once per size into layers at the canvas size and render scale', () => {
  const cases = [
    { w: 1600, h: 500, dpr: 1 },
    { w: 1440, h: 900, dpr: 2 }, // rendered at 1.5
    { w: 1365, h: 768, dpr: 1.25 },
  ];
  for (const { w, h, dpr } of cases) {
    const page = loadPage({ width: w, height: h, devicePixelRatio: dpr });
    const scale = Math.min(1.5, dpr);
    page.run('state.showNight = true; drawBackground(0)');
    const sky = page.run('nightLayers.sky');
    const backdrop = page.run('nightLayers.backdrop');
    for (const layer of [sky, backdrop]) {
      assert.deepEqual([layer.width, layer.height], [page.canvas.width, page.canvas.height], `${w} x ${h}`);
    }
    const skyCalls = painted(sky.context);
    assert.equal(skyCalls.length, 2, 'the sky layer holds the sky alone');
    assertSky(skyCalls, w, h, scale);

    // Backdrop: sky, vignette, then each tree as its own paint would draw it.
    const backdropCalls = painted(backdrop.context);
    assertSky(backdropCalls.slice(0, 2), w, h, scale);
    assertVignette(backdropCalls.slice(2, 4), w, h, scale);
    const trees = backdropCalls.slice(4);
    assert.equal(trees.filter((c) => c.op === 'stroke').length, 2 + 11 + 13, 'trunks and branches');
    assert.equal(trees.filter((c) => c.op === 'fillRect').length, 2 * 76, 'blossom glows');
    const left = trees.find((c) => c.op === 'stroke');
    assert.deepEqual(left.transform, [scale, 0, 0, scale, -34 * scale, (h + 12) * scale], 'left tree at its foot');
    assert.equal(backdrop.context.stack.length, 0);

    // More frames at other times repaint no layer.
    const before = [sky.context.calls.length, backdrop.context.calls.length];
    page.run('drawBackground(19635); drawBackground(40000)');
    assert.deepEqual([sky.context.calls.length, backdrop.context.calls.length], before);
  }
});

test('each frame copies the backdrop, then repaints the moon square from the sky up', () => {
  const cases = [
    { w: 1600, h: 900, dpr: 1, time: 0 },
    { w: 1600, h: 900, dpr: 1, time: 19635 },
    { w: 1440, h: 900, dpr: 2, time: 5000 },
  ];
  for (const { w, h, dpr, time } of cases) {
    const page = loadPage({ width: w, height: h, devicePixelRatio: dpr });
    const scale = Math.min(1.5, dpr);
    page.run('state.showNight = true; drawBackground(0)');
    page.ctx.clearLog();
    page.run(`clearCanvas(); drawBackground(${time})`);
    const calls = painted(page.ctx);
    const sky = page.run('nightLayers.sky');
    const backdrop = page.run('nightLayers.backdrop');
    const identity = [1, 0, 0, 1, 0, 0];
    const [clear, copy, patchClear, patchCopy, moon, moonFill, clip, ...rest] = calls;
    assert.deepEqual([clear.op, clear.args], ['clearRect', [0, 0, w, h]]);
    assert.deepEqual([copy.op, copy.args, copy.transform], ['drawImage', [backdrop, 0, 0], identity]);

    // The patch: device pixels around the moon's square, repainted from the sky.
    const moonX = 0.8 * w + Math.sin(time * 0.00008) * 18;
    const moonY = 0.18 * h;
    const [left, top, width, height] = patchClear.args;
    assert.deepEqual([patchClear.op, patchClear.transform], ['clearRect', identity]);
    assert.ok(left <= (moonX - 170) * scale - 1 && top <= Math.max(0, (moonY - 170) * scale - 1), 'patch starts before the square');
    assert.ok(left + width >= (moonX + 170) * scale + 1 && top + height >= (moonY + 170) * scale + 1, 'and ends after it');
    assert.ok([left, top, width, height].every(Number.isInteger), 'on whole device pixels');
    assert.deepEqual(patchCopy.args, [sky, left, top, width, height, left, top, width, height]);
    // The moon's square lies inside the patch; only the vignette is clipped to it.
    assert.equal(clip.op, 'clip');
    assert.deepEqual(page.ctx.ops('rect')[0].transform, identity);
    assert.deepEqual(page.ctx.ops('rect')[0].args, [left, top, width, height]);

    assert.equal(moon.op, 'createRadialGradient');
    close(moon.args[0], moonX, `moon x at ${time}`);
    assert.deepEqual(moon.args.slice(1), [moonY, 0, moon.args[0], moonY, 170]);
    assert.deepEqual(moon.gradient.stops, MOON);
    close(moonFill.args[0], moonX - 170, 'moon square');
    assert.deepEqual(moonFill.transform, [scale, 0, 0, scale, 0, 0]);
    assertVignette(rest.slice(0, 2), w, h, scale);
    assert.ok(rest.slice(0, 2).every((c) => c.depth === 1), 'the vignette inside the clip');
    // The trees stand far below the moon on these windows.
    assert.deepEqual(rest.slice(2), []);
    assert.equal(page.ctx.stack.length, 0);
    assert.deepEqual(page.ctx.current.transform, [scale, 0, 0, scale, 0, 0]);
  }
});

test('on a low window, where the trees reach the moon, the night scene is painted whole', () => {
  const page = loadPage({ width: 1600, height: 500 });
  page.run('state.showNight = true; drawBackground(0)');
  page.ctx.clearLog();
  page.run('clearCanvas(); drawBackground(1000)');
  const calls = painted(page.ctx);
  assert.equal(page.ctx.ops('drawImage').length, 0, 'no layer is copied');
  assert.equal(page.ctx.ops('clip').length, 0, 'nothing is clipped');
  assertSky(calls.slice(1, 3), 1600, 500, 1);
  const [moon, moonFill] = calls.slice(3, 5);
  assert.deepEqual(moon.gradient.stops, MOON);
  close(moonFill.args[0], 0.8 * 1600 + Math.sin(1000 * 0.00008) * 18 - 170, 'moon square');
  assertVignette(calls.slice(5, 7), 1600, 500, 1);
  assert.equal(calls.slice(7).filter((c) => c.op === 'stroke').length, 2 + 11 + 13, 'both trees');
  assert.equal(page.ctx.stack.length, 0);
});

test('the night layers follow every change of canvas size and render scale, and nothing else', () => {
  const page = loadPage({ width: 1200, height: 700 });
  page.run('state.showNight = true');
  page.frame(1000);
  const paints = () => page.run('nightLayers.backdrop').context.ops('createLinearGradient').length;
  assert.equal(paints(), 1);
  // Mode, strength, pause and resume leave the layers as they are.
  page.run("state.mode = 'magic'; state.focus = 'play'");
  page.frame(1016);
  page.run('setPaused(true); setPaused(false)');
  page.frame(1032);
  page.run('state.showNight = false');
  page.frame(1048);
  page.run('state.showNight = true');
  page.frame(1064);
  assert.equal(paints(), 1);

  const steps = [
    ['a new size', () => page.resizeTo(900, 500, 1), [900, 500]],
    ['a new ratio at the same size', () => page.resizeTo(900, 500, 1.5), [1350, 750]],
    ['a window that changed before its resize event', () => { page.window.innerWidth = 1000; }, [1350, 750]],
  ];
  let expected = 1;
  for (const [label, change, pixels] of steps) {
    change();
    page.frame(2000 + expected);
    expected += 1;
    assert.equal(paints(), expected, label);
    const layer = page.run('nightLayers.backdrop');
    assert.deepEqual([layer.width, layer.height], pixels, label);
    const [sky] = layer.context.ops('createLinearGradient').slice(-1);
    assert.deepEqual(sky.args, [0, 0, 0, page.window.innerHeight], label);
  }
});

test('without the night background a frame only clears before the particles', () => {
  const page = loadPage({ width: 1440, height: 900 });
  page.run("state.mode = 'magic'; state.focus = 'quiet'");
  page.run('globalThis.lightDraws = 0; const d = MagicLight.prototype.draw; MagicLight.prototype.draw = function (t) { lightDraws += 1; };');
  const before = page.get('sparkles.map((s) => s.y)');
  page.ctx.clearLog();
  page.frame(1000);
  assert.deepEqual(page.get('ctx.calls.map((c) => c.op)'), ['clearRect']);
  assert.notDeepEqual(page.get('sparkles.map((s) => s.y)'), before, 'sparkles keep moving unseen');
  assert.equal(page.run('lightDraws'), 87);
});

test('the trees pick branches and blossoms in order from their ranges', () => {
  const page = loadPage();
  const cases = [
    ['left', 11],
    ['right', 13],
    ['middle', 13], // anything but "left" is a right tree
  ];
  for (const [side, branchCount] of cases) {
    const draws = Array.from({ length: (branchCount + 76) * 5 }, (_, k) => ((k * 0.618034) % 0.98) + 0.01);
    page.setRandom(sequence(draws));
    const tree = page.get(`(() => { const t = new AruvelTree('${side}'); return { side: t.side, branches: t.branches, flowers: t.flowers.map((f) => ({ ...f, color: { ...f.color } })) }; })()`);
    assert.equal(tree.branches.length, branchCount, side);
    assert.equal(tree.flowers.length, 76, side);
    tree.branches.forEach((branch, i) => {
      const u = draws.slice(i * 5, i * 5 + 5);
      close(branch.startY, -20 - u[0] * 90, 'startY');
      close(branch.length, 80 + u[1] * 150, 'length');
      close(branch.angle, -Math.PI / 2 - 0.56 + u[2] * 1.12, 'angle');
      close(branch.width, 2 + u[3] * 3.2, 'width');
      close(branch.curve, -0.65 + u[4] * 1.3, 'curve');
    });
    const palette = page.get('petalColors');
    tree.flowers.forEach((flower, i) => {
      const u = draws.slice((branchCount + i) * 5, (branchCount + i) * 5 + 5);
      close(flower.x, -135 + u[0] * 270, 'x');
      close(flower.y, -286 + u[1] * 242, 'y');
      close(flower.size, 7 + u[2] * 13, 'size');
      assert.deepEqual(flower.color, palette[Math.floor(u[3] * 6)]);
      close(flower.alpha, 0.16 + u[4] * 0.22, 'alpha');
    });
  }
});

test('each tree stands just outside its bottom corner, the right one mirrored', () => {
  const page = loadPage({ width: 1200, height: 700 });
  page.run('state.showNight = true');
  const cases = [
    [0, [-34, 712], [1, 1]],
    [1, [1234, 712], [-1, 1]],
  ];
  for (const [index, foot, scale] of cases) {
    page.ctx.clearLog();
    page.run(`trees[${index}].draw()`);
    const calls = page.ctx.calls;
    assert.deepEqual(page.ctx.ops('translate')[0].args, foot);
    assert.deepEqual(page.ctx.ops('scale')[0].args, scale);
    const strokes = page.ctx.ops('stroke');
    assert.equal(strokes.length, 1 + page.run(`trees[${index}].branches.length`));
    const sets = calls.filter((c) => c.op === 'set');
    assert.ok(sets.some((c) => c.key === 'strokeStyle' && c.value === 'rgba(30, 15, 24, 0.9)'));
    assert.ok(sets.some((c) => c.key === 'lineCap' && c.value === 'round'));
    assert.deepEqual(page.ctx.ops('quadraticCurveTo')[0].args, [14, -118, 2, -246], 'trunk');
    const branch = page.get(`trees[${index}].branches[0]`);
    const [cx, cy, ex, ey] = page.ctx.ops('quadraticCurveTo')[1].args;
    close(cx, branch.curve * 46, 'branch control x');
    close(cy, branch.startY - branch.length * 0.5, 'branch control y');
    close(ex, Math.cos(branch.angle) * branch.length + branch.curve * 62, 'branch end x');
    close(ey, branch.startY + Math.sin(branch.angle) * branch.length, 'branch end y');
    const glows = page.ctx.ops('createRadialGradient');
    assert.equal(glows.length, 76);
    const flower = page.get(`(() => { const f = trees[${index}].flowers[0]; return { ...f, color: { ...f.color } }; })()`);
    const { r, g, b } = flower.color;
    assert.deepEqual(glows[0].args, [flower.x, flower.y, 0, flower.x, flower.y, flower.size]);
    assert.deepEqual(glows[0].gradient.stops, [
      [0, `rgba(${r}, ${g}, ${b}, ${flower.alpha})`],
      [0.72, `rgba(${r}, ${g}, ${b}, ${flower.alpha * 0.32})`],
      [1, `rgba(${r}, ${g}, ${b}, 0)`],
    ]);
    assert.equal(page.ctx.stack.length, 0);
  }
  page.run('state.showNight = false');
  page.ctx.clearLog();
  page.run('trees[0].draw(); trees[1].draw()');
  assert.equal(page.ctx.calls.length, 0, 'no trees without the night background');
});

test('the trees keep their layout for the life of the page', () => {
  const page = loadPage({ width: 1200, height: 700 });
  const layout = page.get('trees.map((t) => t.branches)');
  page.run("state.showNight = true; state.mode = 'spark'; state.focus = 'play'");
  page.frame(1000);
  page.resizeTo(900, 500);
  page.frame(1016);
  assert.deepEqual(page.get('trees.map((t) => t.branches)'), layout);
});
