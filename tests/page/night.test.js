'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, sequence } = require('./support/realm');

const close = (actual, expected, message) =>
  assert.ok(Math.abs(actual - expected) < 1e-9, `${message}: expected ${expected}, got ${actual}`);

test('the night background lays sky, moon glow and vignette, in that order, after clearing', () => {
  const page = loadPage({ width: 1600, height: 500 });
  page.run('state.showNight = true');
  for (const time of [0, 19635]) {
    page.ctx.clearLog();
    page.run(`drawBackground(${time})`);
    const painted = page.ctx.calls.filter((c) =>
      ['clearRect', 'createLinearGradient', 'createRadialGradient', 'fillRect'].includes(c.op),
    );
    assert.deepEqual(
      painted.map((c) => c.op),
      ['clearRect', 'createLinearGradient', 'fillRect', 'createRadialGradient', 'fillRect', 'createRadialGradient', 'fillRect'],
    );
    const [clear, sky, skyFill, moon, moonFill, vignette, vignetteFill] = painted;
    assert.deepEqual(clear.args, [0, 0, 1600, 500]);
    assert.deepEqual(sky.args, [0, 0, 0, 500]);
    assert.deepEqual(sky.gradient.stops, [
      [0, 'rgba(18, 7, 24, 0.84)'],
      [0.46, 'rgba(35, 14, 36, 0.74)'],
      [1, 'rgba(5, 5, 12, 0.88)'],
    ]);
    assert.deepEqual(skyFill.args, [0, 0, 1600, 500]);
    const moonX = 0.8 * 1600 + Math.sin(time * 0.00008) * 18;
    close(moon.args[0], moonX, `moon x at ${time}`);
    assert.deepEqual(moon.args.slice(1), [90, 0, moon.args[0], 90, 170]);
    assert.deepEqual(moon.gradient.stops, [
      [0, 'rgba(255, 238, 225, 0.18)'],
      [0.28, 'rgba(255, 210, 222, 0.08)'],
      [1, 'rgba(255, 210, 222, 0)'],
    ]);
    close(moonFill.args[0], moonX - 170, 'moon square');
    assert.deepEqual(vignette.args, [800, 260, 60, 800, 260, 410]);
    assert.deepEqual(vignette.gradient.stops, [
      [0, 'rgba(0, 0, 0, 0)'],
      [1, 'rgba(0, 0, 0, 0.32)'],
    ]);
    assert.deepEqual(vignetteFill.args, [0, 0, 1600, 500]);
  }
  assert.equal(page.ctx.stack.length, 0);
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
