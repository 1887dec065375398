'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage } = require('./support/realm');

test('the canvas is fitted to the window at a render ratio between 1 and 1.5', () => {
  const cases = [
    { dpr: 2, width: 1440, height: 900, pixels: [2160, 1350], scale: 1.5 },
    { dpr: 1.25, width: 1365, height: 768, pixels: [1706, 960], scale: 1.25 },
    { dpr: 0.5, width: 1365, height: 768, pixels: [1365, 768], scale: 1 },
    { dpr: undefined, width: 1024, height: 700, pixels: [1024, 700], scale: 1 },
    { dpr: 0, width: 1024, height: 700, pixels: [1024, 700], scale: 1 },
  ];
  for (const { dpr, width, height, pixels, scale } of cases) {
    const page = loadPage({ width: 800, height: 600 });
    page.ctx.translate(33, 44); // any earlier transform is replaced, not built on
    page.resizeTo(width, height, dpr);
    const label = `ratio ${dpr} on ${width} x ${height}`;
    assert.deepEqual([page.canvas.width, page.canvas.height], pixels, label);
    assert.deepEqual(page.canvas.style, { width: `${width}px`, height: `${height}px` }, label);
    assert.deepEqual(page.ctx.current.transform, [scale, 0, 0, scale, 0, 0], label);
  }
});

test('the context is asked for with alpha so the desktop shows through', () => {
  const page = loadPage();
  assert.equal(page.ctx.options.alpha, true);
});

test('a frame clears, then draws the background, sparkles, then the active pool in order', () => {
  const page = loadPage({ width: 1440, height: 900 });
  page.run(`
    globalThis.trace = [];
    const wrap = (name, target, method) => {
      const original = target[method];
      target[method] = function (...args) { trace.push(name); return original.apply(this, args); };
    };
    wrap('clear', globalThis, 'clearCanvas');
    wrap('background', globalThis, 'drawBackground');
    for (const tree of trees) wrap('tree', tree, 'paint');
    wrap('sparkle.update', Sparkle.prototype, 'update');
    wrap('sparkle.draw', Sparkle.prototype, 'draw');
    wrap('light.update', MagicLight.prototype, 'update');
    wrap('light.draw', MagicLight.prototype, 'draw');
    state.mode = 'magic';
    state.focus = 'quiet';
  `);
  page.frame(5000);
  const trace = page.get('trace');
  // Without the night sky the trees are not painted at all.
  const expected = [
    'clear',
    'background',
    ...Array.from({ length: 58 }, () => ['sparkle.update', 'sparkle.draw']).flat(),
    ...Array.from({ length: 87 }, () => ['light.update', 'light.draw']).flat(),
  ];
  assert.deepEqual(trace, expected);
  assert.equal(page.frames.size, 1, 'the next frame is requested');
  assert.equal(page.run('state.animationFrame'), [...page.frames.keys()][0]);
});

test('each mode moves only its own pool, and any other mode name means blossoms', () => {
  const page = loadPage();
  const pools = ['aruvelDrifts', 'veridelleDrifts', 'magicLights', 'sparkLines'];
  const cases = [
    ['aruvel', 'aruvelDrifts'],
    ['magic', 'magicLights'],
    ['spark', 'sparkLines'],
    ['veridelle', 'veridelleDrifts'],
    ['Magic', 'aruvelDrifts'],
  ];
  let timestamp = 1000;
  for (const [mode, moved] of cases) {
    page.run(`state.mode = '${mode}'`);
    const before = page.get(`[${pools.join(',')}].map((pool) => pool.map((p) => p.y))`);
    timestamp += 16;
    page.frame(timestamp);
    const after = page.get(`[${pools.join(',')}].map((pool) => pool.map((p) => p.y))`);
    pools.forEach((pool, i) => {
      const changed = after[i].some((y, j) => y !== before[i][j]);
      assert.equal(changed, pool === moved, `${pool} in mode ${mode}`);
    });
  }
});

test('particles held back by mode or strength keep their place and come back unchanged', () => {
  const page = loadPage();
  page.run("state.mode = 'magic'");
  page.frame(1000);
  page.frame(1016);
  const lights = page.get('magicLights.map((p) => ({ ...p }))');
  page.run("state.mode = 'aruvel'");
  page.frame(1032);
  page.frame(1048);
  assert.deepEqual(page.get('magicLights.map((p) => ({ ...p }))'), lights, 'lights untouched in another mode');

  page.run("state.focus = 'quiet'");
  const tail = page.get('aruvelDrifts.slice(59).map((p) => ({ ...p }))');
  const head = page.get('aruvelDrifts.slice(0, 59).map((p) => [p.x, p.y])');
  page.frame(1064);
  assert.deepEqual(page.get('aruvelDrifts.slice(59).map((p) => ({ ...p }))'), tail, 'held particles stand still');
  const headAfter = page.get('aruvelDrifts.slice(0, 59).map((p) => [p.x, p.y])');
  assert.ok(headAfter.every((xy, i) => xy[1] !== head[i][1]), 'the leading 59 move');
});

test('the first frame is scene time 0 and later frames count from it', () => {
  const page = loadPage();
  page.run(`
    globalThis.times = [];
    const original = Sparkle.prototype.update;
    Sparkle.prototype.update = function (time) { if (this === sparkles[0]) times.push(time); return original.call(this, time); };
  `);
  page.frame(7000);
  page.frame(7016.5);
  assert.deepEqual(page.get('times'), [0, 16.5]);
  assert.equal(page.run('state.startTime'), 7000);
});

test('pause holds scene time, cancels the frame and clears; resume goes on from there', () => {
  const page = loadPage({ width: 1440, height: 900 });
  page.run(`
    globalThis.times = [];
    const original = Sparkle.prototype.update;
    Sparkle.prototype.update = function (time) { if (this === sparkles[0]) times.push(time); return original.call(this, time); };
  `);
  page.frame(2000);
  page.frame(7000); // scene time 5000
  page.ctx.clearLog();

  page.clock.now = 7010;
  page.run('setPaused(true)');
  assert.equal(page.run('state.pausedAt'), 5010);
  assert.equal(page.frames.size, 0, 'the outstanding frame is cancelled');
  assert.deepEqual(page.get('ctx.calls.map((c) => [c.op, c.args])'), [['clearRect', [0, 0, 1440, 900]]]);

  page.ctx.clearLog();
  page.clock.now = 8000;
  page.run('setPaused(true)'); // repeating the value changes nothing
  assert.equal(page.run('state.pausedAt'), 5010);
  assert.equal(page.ctx.calls.length, 0, 'no second clear');

  const positions = page.get('aruvelDrifts.map((p) => [p.x, p.y])');
  page.clock.now = 17010; // ten seconds later
  page.run('setPaused(false)');
  assert.equal(page.run('state.startTime'), 12000);
  assert.equal(page.frames.size, 1, 'one frame requested on resume');
  page.run('setPaused(false)');
  assert.equal(page.frames.size, 1, 'a repeated resume requests no second frame');
  assert.deepEqual(page.get('aruvelDrifts.map((p) => [p.x, p.y])'), positions, 'nothing moved while paused');

  page.frame(17026); // 16 ms after the resume
  assert.deepEqual(page.get('times'), [0, 5000, 5026]);
});

test('a frame that runs while paused only clears and asks for no other', () => {
  const page = loadPage({ width: 1440, height: 900 });
  page.run('state.paused = true');
  page.ctx.clearLog();
  page.frame(3000);
  assert.deepEqual(page.get('ctx.calls.map((c) => c.op)'), ['clearRect']);
  assert.equal(page.frames.size, 0);
});

test('a resize only refits the canvas and moves no particle', () => {
  const page = loadPage({ width: 1440, height: 900 });
  const before = page.get('aruvelDrifts.map((p) => [p.x, p.y])');
  page.resizeTo(800, 600, 1);
  assert.deepEqual(page.get('aruvelDrifts.map((p) => [p.x, p.y])'), before);
  assert.deepEqual([page.canvas.width, page.canvas.height], [800, 600]);
});

test('mouse moves in the window feed the pointer', () => {
  const page = loadPage({ width: 1440, height: 900 });
  page.dispatch('mousemove', { clientX: 300, clientY: 200 });
  assert.deepEqual(page.get('[pointer.x, pointer.y, pointer.active]'), [300, 200, true]);
});

test('start-up scatters every pool over the window, not in the respawn bands', () => {
  const page = loadPage({ width: 1440, height: 900 });
  const within = (expr, low, high) => page.get(`${expr}`).every((v) => v >= low && v <= high);
  assert.ok(within('aruvelDrifts.map((p) => p.y)', -180, 945));
  assert.ok(page.get('aruvelDrifts.map((p) => p.y)').some((y) => y > 450), 'blossoms fill the lower half');
  assert.ok(within('veridelleDrifts.map((p) => p.y)', -180, 945));
  assert.ok(within('magicLights.map((p) => p.y)', 0, 900));
  assert.ok(within('sparkLines.map((p) => p.y)', 0, 900));
  assert.ok(within('sparkles.map((p) => p.y)', 0, 900));
  assert.deepEqual(
    page.get('[aruvelDrifts.length, veridelleDrifts.length, sparkles.length, magicLights.length, sparkLines.length]'),
    [122, 124, 58, 180, 108],
  );
  assert.deepEqual(page.get('trees.map((t) => t.side)'), ['left', 'right']);
  assert.equal(page.frames.size, 1, 'the first frame is requested');
});

test('a frame leaves the context as it found it', () => {
  const page = loadPage({ width: 1440, height: 900, devicePixelRatio: 2 });
  page.run("state.showNight = true; updatePointer(700, 400); updatePointer(720, 450)");
  for (const mode of ['aruvel', 'magic', 'spark', 'veridelle']) {
    page.run(`state.mode = '${mode}'`);
    page.frame(1000);
    page.frame(1016);
    const { current, stack } = page.ctx;
    assert.equal(stack.length, 0, `${mode}: every save restored`);
    assert.deepEqual(current.transform, [1.5, 0, 0, 1.5, 0, 0], mode);
    assert.equal(current.globalAlpha, 1, mode);
    assert.equal(current.globalCompositeOperation, 'source-over', mode);
  }
});
