'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage } = require('./support/realm');

test('sprites are cached per kind and channel values, 21 at most across both palettes', () => {
  const page = loadPage();
  const made = page.sprites.length;
  assert.equal(made, 21, 'the pools made at load request them all');
  assert.deepEqual(page.get('[spriteAssets.petal.size, spriteAssets.flower.size, spriteAssets.leaf.size]'), [9, 9, 3]);
  // Equal channels from a different record share the sprite and draw nothing new.
  assert.equal(page.run("getSprite('petal', { r: 255, g: 246, b: 248 }) === getSprite('petal', petalColors[0])"), true);
  assert.equal(page.run("getSprite('flower', petalColors[0]) === getSprite('petal', petalColors[0])"), false);
  for (let i = 0; i < 50; i += 1) page.run('aruvelDrifts[0].reset(); veridelleDrifts[0].reset()');
  assert.equal(page.sprites.length, made, 'respawns make no new sprite');
});

test('a colour key joins the channels with hyphens', () => {
  const page = loadPage();
  assert.equal(page.run('colorKey({ r: 255, g: 246, b: 248 })'), '255-246-248');
  assert.equal(page.run('colorKey({ r: 0, g: 7, b: 90 })'), '0-7-90');
});

test('a new colour makes one sprite of the right size, centred on its own origin', () => {
  const page = loadPage();
  const cases = [
    ['petal', 96, [48, 48]],
    ['flower', 104, [52, 52]],
    ['leaf', 72, [36, 36]],
  ];
  for (const [kind, size, origin] of cases) {
    const before = page.sprites.length;
    page.run(`globalThis.made = getSprite('${kind}', { r: 1, g: 2, b: 3 })`);
    assert.equal(page.sprites.length, before + 1, kind);
    const sprite = page.sprites[before];
    assert.deepEqual([sprite.width, sprite.height], [size, size], kind);
    assert.deepEqual(sprite.context.ops('translate')[0].args, origin, kind);
    assert.equal(sprite.context.stack.length, 0, `${kind}: balanced save and restore`);
    assert.equal(page.run(`getSprite('${kind}', { r: 1, g: 2, b: 3 }) === made`), true);
  }
});

function petalShapeCalls(page, size, color) {
  const sprite = page.run('document.createElement("canvas")');
  const target = sprite.getContext('2d');
  page.context.__target = target;
  page.run(`drawPetalShape(__target, ${size}, ${JSON.stringify(color)})`);
  return target;
}

test('the petal shape shades towards a darker colour that never goes below zero', () => {
  const page = loadPage();
  const cases = [
    [{ r: 255, g: 190, b: 213 }, 'rgba(217, 134, 171, 0.7)'],
    [{ r: 30, g: 50, b: 41 }, 'rgba(0, 0, 0, 0.7)'],
    [{ r: 38, g: 56, b: 42 }, 'rgba(0, 0, 0, 0.7)'],
  ];
  for (const [color, last] of cases) {
    const target = petalShapeCalls(page, 42, color);
    const [gradient] = target.ops('createRadialGradient');
    assert.deepEqual(gradient.args, [0, 0.2 * (0.9 * 42), 0, 0, 0, 0.72 * 42]);
    assert.deepEqual(gradient.gradient.stops, [
      [0, 'rgba(255, 255, 255, 0.96)'],
      [0.34, `rgba(${color.r}, ${color.g}, ${color.b}, 0.9)`],
      [1, last],
    ]);
  }
});

test('only the petal body casts the shadow, and the veins replace the alpha', () => {
  const page = loadPage();
  const color = { r: 248, g: 158, b: 190 };
  const target = petalShapeCalls(page, 42, color);
  const fill = target.ops('fill')[0];
  const strokes = target.ops('stroke');
  const stateAt = (call) => target.calls.slice(0, target.calls.indexOf(call)).filter((c) => c.op === 'set');
  const lastSet = (call, key) => stateAt(call).filter((c) => c.key === key).pop()?.value;
  assert.equal(lastSet(fill, 'shadowBlur'), 0.18 * 42);
  assert.equal(lastSet(fill, 'shadowColor'), 'rgba(248, 158, 190, 0.28)');
  assert.equal(strokes.length, 2);
  const expected = [
    [0.42, 'rgba(255, 255, 255, 0.76)'],
    [0.28, 'rgba(197, 77, 130, 0.55)'],
  ];
  strokes.forEach((stroke, i) => {
    assert.equal(lastSet(stroke, 'shadowBlur'), 0, `vein ${i} casts no shadow`);
    assert.equal(stroke.alpha, expected[i][0], `vein ${i} alpha`);
    assert.equal(lastSet(stroke, 'strokeStyle'), expected[i][1], `vein ${i} colour`);
  });
  assert.equal(target.stack.length, 0);
  assert.equal(target.current.globalAlpha, 1, 'the caller gets its state back');
  assert.equal(target.current.shadowBlur, 0);
});

test('the vein width is 0.45 up to size 18, then 0.025 of the size', () => {
  const page = loadPage();
  for (const [size, width] of [[7, 0.45], [18, 0.45], [28, 0.7], [42, 1.05]]) {
    const target = petalShapeCalls(page, size, { r: 200, g: 100, b: 100 });
    const widths = target.calls.filter((c) => c.op === 'set' && c.key === 'lineWidth').map((c) => c.value);
    assert.equal(widths.length, 2);
    widths.forEach((w) => assert.ok(Math.abs(w - width) < 1e-12, `size ${size}: ${w}`));
  }
});

test('a flower turns five petals outwards about its centre and adds a fixed pink core', () => {
  const page = loadPage();
  const before = page.sprites.length;
  page.run("getSprite('flower', { r: 9, g: 9, b: 9 })");
  const flower = page.sprites[before].context;
  const angles = flower.ops('rotate').map((c) => c.args[0]);
  assert.deepEqual(angles, [0, 1, 2, 3, 4].map((i) => (2 * Math.PI * i) / 5));
  assert.deepEqual(flower.ops('translate').slice(1).map((c) => c.args), Array(5).fill([0, -14]));
  const gradients = flower.ops('createRadialGradient');
  assert.equal(gradients.length, 6, 'five petal fills and the core');
  assert.deepEqual(gradients[0].args.slice(5), [0.72 * 28]);
  assert.deepEqual(gradients[5].gradient.stops, [
    [0, 'rgba(224, 91, 137, 0.58)'],
    [1, 'rgba(224, 91, 137, 0)'],
  ]);
  assert.deepEqual(flower.ops('fillRect').pop().args, [-8, -8, 16, 16]);
});

test('a leaf is an ellipse in its colour with a faint midrib', () => {
  const page = loadPage();
  const before = page.sprites.length;
  page.run("getSprite('leaf', { r: 91, g: 158, b: 95 })");
  const leaf = page.sprites[before].context;
  assert.deepEqual(leaf.ops('ellipse')[0].args, [0, 0, 11, 25, 0, 0, 2 * Math.PI]);
  assert.equal(leaf.ops('fill')[0].fillStyle, 'rgba(91, 158, 95, 0.58)');
  const stroke = leaf.ops('stroke')[0];
  assert.equal(stroke.alpha, 0.34);
  assert.deepEqual(leaf.ops('moveTo')[0].args, [0, -18]);
  assert.deepEqual(leaf.ops('lineTo')[0].args, [0, 18]);
  assert.equal(leaf.ops('createRadialGradient').length, 0, 'no gradient');
});

test('a stamp scales by size over 42, mirrors before turning, and centres the image', () => {
  const page = loadPage({ devicePixelRatio: 1 });
  const cases = [
    // size, rotation, alpha, flip, expected transform at the image
    [42, 0, 1, 1, [1, 0, 0, 1, 100, 50]],
    [42, 0, 1, -1, [-1, 0, 0, 1, 100, 50]],
    [21, Math.PI / 2, 0.4, 1, [0, 0.5, -0.5, 0, 100, 50]],
    [84, Math.PI / 2, 0.4, -1, [0, -2, -2, 0, 100, 50]],
  ];
  for (const [size, rotation, alpha, flip, transform] of cases) {
    page.ctx.clearLog();
    page.run(`drawSprite(getSprite('petal', petalColors[0]), 100, 50, ${size}, ${rotation}, ${alpha}, ${flip})`);
    const [draw] = page.ctx.ops('drawImage');
    const label = `size ${size}, rotation ${rotation}, flip ${flip}`;
    draw.transform.forEach((v, i) => assert.ok(Math.abs(v - transform[i]) < 1e-12, `${label}: ${draw.transform}`));
    assert.deepEqual(draw.args.slice(1), [-48, -48], label);
    assert.equal(draw.alpha, alpha, label);
    assert.equal(page.ctx.stack.length, 0, label);
    assert.equal(page.ctx.current.globalAlpha, 1, label);
  }
  page.ctx.clearLog();
  page.run("drawSprite(getSprite('leaf', veridelleColors[3]), 0, 0, 42, 0, 1)");
  assert.equal(page.ctx.ops('drawImage')[0].transform[0], 1, 'flip defaults to +1');
});

test('a soft glow fills the square around its circle with the given stops, saving nothing', () => {
  const page = loadPage();
  page.ctx.clearLog();
  page.run("ctx.globalAlpha = 0.5; drawSoftGlow(10, 20, 30, [[0, 'red'], [0.5, 'lime'], [1, 'rgba(0, 0, 0, 0)']])");
  const [gradient] = page.ctx.ops('createRadialGradient');
  assert.deepEqual(gradient.args, [10, 20, 0, 10, 20, 30]);
  assert.deepEqual(gradient.gradient.stops, [[0, 'red'], [0.5, 'lime'], [1, 'rgba(0, 0, 0, 0)']]);
  const [fill] = page.ctx.ops('fillRect');
  assert.deepEqual(fill.args, [-20, -10, 60, 60]);
  assert.equal(fill.alpha, 0.5, "drawn under the caller's alpha");
  assert.equal(page.ctx.ops('save').length, 0);
  assert.equal(page.ctx.current.fillStyle, gradient.gradient);
});
