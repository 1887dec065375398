'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage } = require('./support/realm');

const close = (actual, expected, message) =>
  assert.ok(Math.abs(actual - expected) < 1e-9, `${message ?? ''} expected ${expected}, got ${actual}`);

test('the pointer position steers the wind, unclamped beyond the window', () => {
  const page = loadPage({ width: 1440, height: 900 });
  const cases = [
    { at: 'left and top edges', x: 0, y: 0, windX: -1.15, windY: 1.27 },
    { at: 'centre', x: 720, y: 450, windX: 0.55, windY: 0.32 },
    { at: 'right and bottom edges', x: 1440, y: 900, windX: 2.25, windY: -0.63 },
    { at: 'one width beyond the right edge', x: 2880, y: 450, windX: 5.65, windY: 0.32 },
    { at: 'where windX turns', x: (1440 * 23) / 68, y: (900 * 127) / 190, windX: 0, windY: 0 },
  ];
  for (const { at, x, y, windX, windY } of cases) {
    page.run(`updatePointer(${x}, ${y})`);
    close(page.run('state.windX'), windX, `windX at ${at}`);
    close(page.run('state.windY'), windY, `windY at ${at}`);
  }
});

test('the wind holds its start values until a position is accepted', () => {
  const page = loadPage({ width: 1440, height: 900 });
  assert.deepEqual(page.get('[state.windX, state.windY, pointer.active]'), [0.55, 0.35, false]);
  page.run('updatePointer(NaN, 10); updatePointer(10, Infinity); updatePointer(undefined, 3)');
  assert.deepEqual(page.get('[state.windX, state.windY]'), [0.55, 0.35]);
  assert.deepEqual(
    page.get('({ ...pointer })'),
    { x: 720, y: 450, prevX: 720, prevY: 450, vx: 0, vy: 0, active: false },
  );
});

test('the pointer is active within 80 pixels around the window, bounds included', () => {
  const page = loadPage({ width: 1440, height: 900 });
  const cases = [
    [-80, 980, true],
    [1520, -80, true],
    [-80.5, 0, false],
    [0, 980.5, false],
    [1520.01, 450, false],
    [720, 450, true],
  ];
  for (const [x, y, active] of cases) {
    page.run(`updatePointer(${x}, ${y})`);
    assert.equal(page.run('pointer.active'), active, `(${x}, ${y})`);
  }
});

test('a window of size zero counts as one in the wind rule', () => {
  const page = loadPage({ width: 0, height: 0 });
  page.run('updatePointer(1, 1)');
  close(page.run('state.windX'), 0.55 + 1 * 1.7);
  close(page.run('state.windY'), 0.32 - 1 * 0.95);
});

test('the pointer movement is the step between the last two accepted positions', () => {
  const page = loadPage({ width: 1440, height: 900 });
  page.run('updatePointer(100, 100)');
  // The first report counts the whole way from the centre at load.
  assert.deepEqual(page.get('[pointer.vx, pointer.vy, pointer.prevX, pointer.prevY]'), [-620, -350, 720, 450]);
  page.run('updatePointer(130, 90)');
  assert.deepEqual(page.get('[pointer.vx, pointer.vy]'), [30, -10]);
  page.run('updatePointer(130, 90)');
  assert.deepEqual(page.get('[pointer.vx, pointer.vy]'), [0, 0]);
});

test('the strength profile thins each pool to its leading particles', () => {
  const page = loadPage();
  const expected = {
    aruvelDrifts: { quiet: 59, normal: 122, play: 122 },
    veridelleDrifts: { quiet: 60, normal: 124, play: 124 },
    magicLights: { quiet: 87, normal: 180, play: 180 },
    sparkLines: { quiet: 52, normal: 108, play: 108 },
  };
  for (const [pool, counts] of Object.entries(expected)) {
    for (const [focus, count] of Object.entries(counts)) {
      page.run(`state.focus = '${focus}'`);
      const passed = page.run(`${pool}.map((_, i) => shouldDraw(i / ${pool}.length))`);
      assert.equal(passed.filter(Boolean).length, count, `${pool} at ${focus}`);
      // Always a leading run: no particle passes after one that is held.
      assert.equal(passed.indexOf(false), count === passed.length ? -1 : count, `${pool} at ${focus}`);
    }
  }
});

test('an unknown focus reads as the normal profile', () => {
  const page = loadPage();
  for (const focus of ['loud', 'toString', '__proto__', 'Quiet']) {
    page.run(`state.focus = ${JSON.stringify(focus)}`);
    assert.equal(page.run('profile() === focusProfiles.normal'), true, focus);
  }
  page.run("state.focus = 'play'");
  assert.deepEqual(page.get('({ ...profile() })'), { count: 1.58, alpha: 1.18, repel: 1.36, size: 1.12, speed: 1.18 });
});

test('the pointer push falls off with the square of the distance and scales with repel', () => {
  const page = loadPage({ width: 1440, height: 900 });
  // Pointer at rest at the centre: no carry, only force.
  page.run('updatePointer(720, 450); updatePointer(720, 450)');
  const push = (focus, dx, dy, radius = 118, strength = 6.2) =>
    page.get(`(() => {
      state.focus = '${focus}';
      const p = { x: 720 + ${dx}, y: 450 + ${dy}, vx: 0, vy: 0, spin: 0 };
      applyPointerRepel(p, ${radius}, ${strength});
      return p;
    })()`);

  const cases = [
    // focus, offset, expected force along the offset, spin sign
    ['normal', [59, 0], 1.55, 1],
    ['quiet', [-59, 0], 1.55 * 0.56, -1],
    ['play', [0, -59], 1.55 * 1.36, 1], // straight above: ux = 0 turns positively
    ['normal', [0, 29.5], 0.5625 * 6.2, 1],
  ];
  for (const [focus, [dx, dy], force, sign] of cases) {
    const p = push(focus, dx, dy);
    const d = Math.hypot(dx, dy);
    close(p.vx, (dx / d) * force, `vx ${focus} ${dx},${dy}`);
    close(p.vy, (dy / d) * force, `vy ${focus} ${dx},${dy}`);
    close(p.spin, force * 0.012 * sign, `spin ${focus} ${dx},${dy}`);
  }
});

test('the pointer push leaves far, too near and inactive cases alone, but carries at the radius', () => {
  const page = loadPage({ width: 1440, height: 900 });
  const at = (x, y, radius = 100) =>
    page.get(`(() => {
      const p = { x: ${x}, y: ${y}, vx: 1, vy: 2, spin: 3 };
      applyPointerRepel(p, ${radius}, 5);
      return [p.vx, p.vy, p.spin];
    })()`);

  // Inactive until a position is accepted.
  assert.deepEqual(at(730, 450), [1, 2, 3]);

  page.run('updatePointer(700, 450); updatePointer(720, 440)'); // moved by (20, -10)
  assert.deepEqual(at(720, 540.01), [1, 2, 3], 'beyond the radius');
  assert.deepEqual(at(720.05, 440.05), [1, 2, 3], 'within 0.1 px of the pointer, not even carried');
  const edge = at(820, 440);
  close(edge[0], 1 + 20 * 0.035, 'carry at the radius');
  close(edge[1], 2 - 10 * 0.035, 'carry at the radius');
  close(edge[2], 3, 'no force at the radius');

  page.run('updatePointer(5000, 440)'); // far outside: inactive
  assert.deepEqual(at(5000, 460), [1, 2, 3]);
});
