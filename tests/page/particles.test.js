'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, sequence, mulberry32 } = require('./support/realm');

// Every range and factor below is read from the page's own tables, so these
// checks hold whatever the numbers are tuned to; the draws are checked to
// come from those tables, field by field and in order.
const TABLES = loadPage().get('({ modes, sparkleTunables, pointerTunables })');
const { aruvel: BLOSSOM, veridelle: LEAFY, magic: LIGHT, spark: SPARK } = TABLES.modes;
const SPARKLE = TABLES.sparkleTunables;

const TAU = Math.PI * 2;
const close = (actual, expected, message) =>
  assert.ok(Math.abs(actual - expected) < 1e-9, `${message}: expected ${expected}, got ${actual}`);

// Distinct, spread-out draws, so that a field taking the wrong draw shows.
const DRAWS = Array.from({ length: 40 }, (_, k) => ((k * 0.618034 + 0.05) % 0.98) + 0.01);

function pageWithHelpers(options = { width: 1000, height: 800 }) {
  const page = loadPage(options);
  page.run(`
    globalThis.spriteOf = (sprite) => {
      for (const kind of ['petal', 'flower', 'leaf']) {
        for (const [key, value] of spriteAssets[kind]) if (value === sprite) return kind + ':' + key;
      }
      return null;
    };
    globalThis.plain = (p) => {
      const copy = { ...p };
      if ('sprite' in p) copy.sprite = spriteOf(p.sprite);
      if (p.color) copy.color = { ...p.color };
      delete copy.outerStops; delete copy.innerStops;
      return copy;
    };
  `);
  return page;
}

// Checks that a reset takes its draws in order, each field from its range.
// `construct` makes the particle; with `tunables`, it is reset again reading
// that table instead of its own.
function expectDraws(page, construct, fields, draws = DRAWS, tunables = undefined) {
  let particle;
  if (tunables === undefined) {
    page.setRandom(sequence(draws));
    particle = page.get(`plain(${construct})`);
  } else {
    page.setRandom(mulberry32(7));
    page.run(`globalThis.__particle = ${construct};
      Object.defineProperty(__particle, 'tunables', { value: ${JSON.stringify(tunables)} });`);
    page.setRandom(sequence(draws));
    particle = page.get(`(__particle.reset(${/\(true\)/.test(construct)}), plain(__particle))`);
  }
  const palettes = page.get('({ petalColors, veridelleColors })');
  fields.forEach(([name, kind, a, b], k) => {
    const u = draws[k];
    const label = `${construct}: ${name} (draw ${k})`;
    if (kind === 'range') close(particle[name], a + u * (b - a), label);
    else if (kind === 'pick') assert.deepEqual(particle[name], palettes[a][Math.floor(u * 6)], label);
    else if (kind === 'below') assert.equal(particle[name], u < a, label);
    else if (kind === 'flip') assert.equal(particle[name], u < 0.5 ? -1 : 1, label);
    else if (kind === 'skip') return; // drawn, then drawn again later
    else throw new Error(`unknown kind ${kind}`);
  });
  return particle;
}

const W = 1000;
const H = 800;

const across = (range, size) => [range[0] * size, range[1] * size];
const beyond = (range, size) => [size + range[0], size + range[1]];

const DRIFT_FIELDS = (initial, t = BLOSSOM) => [
  ['x', 'range', ...across(t.x, W)],
  ['y', 'range', ...(initial ? across(t.y, H) : t.respawnY)],
  ['size', 'range', ...t.size],
  ['phase', 'range', 0, TAU],
  ['orbit', 'range', ...t.orbit],
  ['orbitSpeed', 'range', ...t.orbitSpeed],
  ['vx', 'range', ...t.vx],
  ['vy', 'range', ...t.vy],
  ['spin', 'range', ...t.spin],
  ['rotation', 'range', 0, TAU],
  ['alpha', 'range', ...t.alpha],
  ['color', 'pick', 'petalColors'],
  ['isFlower', 'below', t.flowerShare],
  ['flip', 'flip'],
];

const LIGHT_FIELDS = (initial, t = LIGHT) => [
  ['x', 'range', ...across(t.x, W)],
  ['y', 'range', ...(initial ? across(t.y, H) : beyond(t.respawnY, H))],
  ['size', 'range', ...t.size],
  ['phase', 'range', 0, TAU],
  ['orbit', 'range', ...t.orbit],
  ['orbitSpeed', 'range', ...t.orbitSpeed],
  ['vx', 'range', ...t.vx],
  ['vy', 'range', ...t.vy],
  ['spin', 'range', ...t.spin],
  ['alpha', 'range', ...t.alpha],
  ['hue', 'range', ...t.hue],
];

const SPARK_FIELDS = (initial, t = SPARK) => [
  ['x', 'range', ...across(t.x, W)],
  ['y', 'range', ...(initial ? across(t.y, H) : beyond(t.respawnY, H))],
  ['length', 'range', ...t.length],
  ['size', 'range', ...t.size],
  ['phase', 'range', 0, TAU],
  ['vx', 'range', ...t.vx],
  ['vy', 'range', ...t.vy],
  ['rotation', 'range', 0, TAU],
  ['spin', 'range', ...t.spin],
  ['alpha', 'range', ...t.alpha],
  ['hue', 'range', ...t.hue],
];

const SPARKLE_FIELDS = (initial, t = SPARKLE) => [
  ['x', 'range', ...across(t.x, W)],
  ['y', 'range', ...(initial ? across(t.y, H) : [t.respawnY[0] * H, t.respawnY[1] * H + t.respawnBelow])],
  ['size', 'range', ...t.size],
  ['phase', 'range', 0, TAU],
  ['driftX', 'range', ...t.driftX],
  ['driftY', 'range', ...t.driftY],
  ['maxAlpha', 'range', ...t.maxAlpha],
];

test('a blossom picks its fields in order from their ranges, placed by its initial flag', () => {
  const page = pageWithHelpers();
  for (const initial of [true, false]) {
    const drift = expectDraws(page, `new AruvelDrift(${initial})`, DRIFT_FIELDS(initial));
    const kind = drift.isFlower ? 'flower' : 'petal';
    const { r, g, b } = drift.color;
    assert.equal(drift.sprite, `${kind}:${r}-${g}-${b}`);
  }
  // A respawn without an argument is a respawn above the window.
  page.setRandom(sequence(DRAWS));
  const y = page.run('(() => { const d = aruvelDrifts[0]; d.reset(); return d.y; })()');
  close(y, BLOSSOM.respawnY[0] + DRAWS[1] * (BLOSSOM.respawnY[1] - BLOSSOM.respawnY[0]), 'reset() places above the top');
});

test('a leafy-mode particle reruns the blossom draws, then picks its own colour, kind, alpha and size', () => {
  const page = pageWithHelpers();
  const base = DRIFT_FIELDS(true);
  const cases = [
    // colour draw, flower draw: a pink flower, a green leaf with its flower flag, a pink petal
    { colorU: 0.2, flowerU: 0.1, green: false, sprite: 'flower' },
    { colorU: 0.7, flowerU: 0.1, green: true, sprite: 'leaf' },
    { colorU: 0.4, flowerU: 0.5, green: false, sprite: 'petal' },
  ];
  for (const { colorU, flowerU, green, sprite } of cases) {
    const draws = [...DRAWS.slice(0, base.length), colorU, flowerU, 0.3, 0.6];
    page.setRandom(sequence(draws));
    const particle = page.get('plain(new VeridelleDrift(true))');
    // Position and motion keep the blossom draws; alpha and size are drawn anew.
    base.forEach(([field, kind, lo, hi], k) => {
      if (kind === 'range' && field !== 'size' && field !== 'alpha') {
        close(particle[field], lo + draws[k] * (hi - lo), field);
      }
    });
    assert.equal(particle.flip, draws[13] < 0.5 ? -1 : 1);
    const color = page.get(`veridelleColors[${Math.floor(colorU * 6)}]`);
    assert.deepEqual(particle.color, color);
    assert.equal(particle.isFlower, flowerU < LEAFY.leafy.flowerShare);
    assert.equal(particle.isGreen, green);
    const look = green ? LEAFY.leafy.leaf : LEAFY.leafy.blossom;
    const [alphaLo, alphaHi] = look.alpha;
    const [sizeLo, sizeHi] = look.size;
    close(particle.alpha, alphaLo + 0.3 * (alphaHi - alphaLo), 'alpha');
    close(particle.size, sizeLo + 0.6 * (sizeHi - sizeLo), 'size');
    assert.equal(particle.sprite, `${sprite}:${color.r}-${color.g}-${color.b}`);
  }
});

test('lights, sparks and sparkles pick their fields in order from their ranges', () => {
  const page = pageWithHelpers();
  const cases = [
    ['MagicLight', LIGHT_FIELDS],
    ['SparkLine', SPARK_FIELDS],
    ['Sparkle', SPARKLE_FIELDS],
  ];
  for (const [name, fields] of cases) {
    for (const initial of [true, false]) expectDraws(page, `new ${name}(${initial})`, fields(initial));
  }
});

// Every number of a table moved off its tuned value: a particle that drew
// from a number of its own instead of its table's would show it here.
function shifted(table) {
  if (Array.isArray(table)) return [table[0] + 0.5, table[1] + 1.25];
  if (typeof table === 'number') return table + 0.125;
  return Object.fromEntries(Object.entries(table).map(([key, value]) => [key, shifted(value)]));
}

test('each particle draws from the table it is given, not from numbers of its own', () => {
  const page = pageWithHelpers();
  const cases = [
    ['AruvelDrift', BLOSSOM, DRIFT_FIELDS],
    ['MagicLight', LIGHT, LIGHT_FIELDS],
    ['SparkLine', SPARK, SPARK_FIELDS],
    ['Sparkle', SPARKLE, SPARKLE_FIELDS],
  ];
  for (const [name, table, fields] of cases) {
    const moved = shifted(table);
    for (const initial of [true, false]) expectDraws(page, `new ${name}(${initial})`, fields(initial, moved), DRAWS, moved);
  }
  // The leafy mode's own look, moved too.
  const moved = shifted(LEAFY);
  const draws = [...DRAWS.slice(0, 14), 0.7, 0.1, 0.3, 0.6]; // a green leaf
  const leaf = expectDraws(page, 'new VeridelleDrift(true)', DRIFT_FIELDS(true, moved).slice(0, 11).map((f) => (f[0] === 'size' || f[0] === 'alpha' ? [f[0], 'skip'] : f)), draws, moved);
  close(leaf.alpha, moved.leafy.leaf.alpha[0] + 0.3 * (moved.leafy.leaf.alpha[1] - moved.leafy.leaf.alpha[0]), 'leaf alpha');
  close(leaf.size, moved.leafy.leaf.size[0] + 0.6 * (moved.leafy.leaf.size[1] - moved.leafy.leaf.size[0]), 'leaf size');
  assert.equal(leaf.isFlower, 0.1 < moved.leafy.flowerShare);
});

test('across many seeded scatters and respawns, every drawn value lies within its table range', () => {
  const page = pageWithHelpers({ width: W, height: H, seed: 99 });
  const cases = [
    ['AruvelDrift', DRIFT_FIELDS],
    ['VeridelleDrift', (initial) => DRIFT_FIELDS(initial, LEAFY).filter(([field]) => field !== 'size' && field !== 'alpha')],
    ['MagicLight', LIGHT_FIELDS],
    ['SparkLine', SPARK_FIELDS],
    ['Sparkle', SPARKLE_FIELDS],
  ];
  for (const [name, fields] of cases) {
    for (const initial of [true, false]) {
      const ranges = fields(initial).filter(([, kind]) => kind === 'range');
      const drawn = page.get(`Array.from({ length: 300 }, () => { const p = new ${name}(true); p.reset(${initial}); return plain(p); })`);
      for (const p of drawn) {
        for (const [field, , lo, hi] of ranges) {
          assert.ok(p[field] >= lo && p[field] <= hi, `${name} ${initial ? 'scatter' : 'respawn'}: ${field} ${p[field]} outside [${lo}, ${hi}]`);
        }
        if (name === 'VeridelleDrift') {
          const look = p.isGreen ? LEAFY.leafy.leaf : LEAFY.leafy.blossom;
          assert.ok(p.alpha >= look.alpha[0] && p.alpha <= look.alpha[1], `leafy alpha ${p.alpha}`);
          assert.ok(p.size >= look.size[0] && p.size <= look.size[1], `leafy size ${p.size}`);
        }
      }
    }
  }
});

test('particles that leave the scene are recycled into their respawn bands; others stay in play', () => {
  const page = pageWithHelpers({ width: W, height: H });
  page.run("state.focus = 'normal'");
  const cases = [
    // class, fields that put it out (or not), respawned?, respawn band for y, band for x
    // Just past each exit bound, and one far out where no bound is.
    ['AruvelDrift', { y: H + BLOSSOM.exit.bottom + 1 }, true, BLOSSOM.respawnY, across(BLOSSOM.x, W)],
    ['AruvelDrift', { x: -BLOSSOM.exit.left - 1 }, true, BLOSSOM.respawnY, across(BLOSSOM.x, W)],
    ['AruvelDrift', { x: W + BLOSSOM.exit.right + 1 }, true, BLOSSOM.respawnY, across(BLOSSOM.x, W)],
    ['AruvelDrift', { y: -900 }, false],
    ['VeridelleDrift', { y: H + LEAFY.exit.bottom + 1 }, true, LEAFY.respawnY, across(LEAFY.x, W)],
    ['MagicLight', { y: -LIGHT.exit.top - 1 }, true, beyond(LIGHT.respawnY, H), across(LIGHT.x, W)],
    ['MagicLight', { x: -LIGHT.exit.left - 1 }, true, beyond(LIGHT.respawnY, H), across(LIGHT.x, W)],
    ['MagicLight', { x: W + LIGHT.exit.right + 1 }, true, beyond(LIGHT.respawnY, H), across(LIGHT.x, W)],
    ['MagicLight', { y: H + 900 }, false],
    ['SparkLine', { y: -SPARK.exit.top - 1 }, true, beyond(SPARK.respawnY, H), across(SPARK.x, W)],
    ['SparkLine', { x: -SPARK.exit.left - 1 }, true, beyond(SPARK.respawnY, H), across(SPARK.x, W)],
    ['SparkLine', { x: W + SPARK.exit.right + 1 }, true, beyond(SPARK.respawnY, H), across(SPARK.x, W)],
    ['SparkLine', { y: H + 900 }, false],
    ...[{ y: -SPARKLE.exit.top - 1 }, { x: -SPARKLE.exit.left - 1 }, { x: W + SPARKLE.exit.right + 1 }].map((fields) => [
      'Sparkle',
      fields,
      true,
      [SPARKLE.respawnY[0] * H, SPARKLE.respawnY[1] * H + SPARKLE.respawnBelow],
      across(SPARKLE.x, W),
    ]),
  ];
  for (const [name, fields, respawned, yBand, xBand] of cases) {
    const label = `${name} ${JSON.stringify(fields)}`;
    for (let trial = 0; trial < 20; trial += 1) {
      const after = page.get(`(() => {
        const p = new ${name}(true);
        Object.assign(p, { vx: 0, vy: 0, driftX: 0, driftY: 0, orbit: 0 }, ${JSON.stringify(fields)});
        const before = { ...p };
        p.update(0);
        return { moved: plain(p), before: plain(before) };
      })()`);
      if (!respawned) {
        assert.equal(after.moved.size, after.before.size, `${label} stays in play`);
        continue;
      }
      const { x, y } = after.moved;
      assert.ok(y >= yBand[0] && y <= yBand[1], `${label}: y ${y} in ${yBand}`);
      assert.ok(x >= xBand[0] && x <= xBand[1], `${label}: x ${x} in ${xBand}`);
    }
  }
});

test('one frame of motion adds velocity, sway, bob and wind, scaled by the strength speed', () => {
  const page = pageWithHelpers();
  page.run('state.windX = 0.9; state.windY = -0.4');
  const time = 1234;
  const drift = { x: 500, y: 300, vx: 0.1, vy: 0.5, orbit: 20, orbitSpeed: 0.002, phase: 0.7, spin: 0.01, rotation: 1 };
  const light = { x: 500, y: 300, vx: 0.1, vy: -0.5, orbit: 20, orbitSpeed: 0.002, phase: 0.7, spin: 0.3 };
  const spark = { x: 500, y: 300, vx: 0.1, vy: -0.5, phase: 0.7, spin: 0.01, rotation: 1 };
  const sparkle = { x: 500, y: 300, driftX: 0.2, driftY: -0.1, phase: 0.7, maxAlpha: 0.3 };
  const sway = Math.sin(time * 0.002 + 0.7) * 20;
  const strengths = page.get('focusProfiles');
  const [b, l, k, e] = [BLOSSOM.step, LIGHT.step, SPARK.step, SPARKLE.step];
  for (const [focus, { speed: s }] of Object.entries(strengths)) {
    page.run(`state.focus = '${focus}'`);
    const step = (name, fields) =>
      page.get(`(() => { const p = new ${name}(true); Object.assign(p, ${JSON.stringify(fields)}); p.update(${time}); return plain(p); })()`);

    for (const name of ['AruvelDrift', 'VeridelleDrift']) {
      const p = step(name, drift);
      close(p.x, 500 + (0.1 + sway * b.sway + 0.9 * b.windX) * s, `${name} x ${focus}`);
      close(p.y, 300 + (0.5 + Math.cos(time * 0.002 * b.bobRate + 0.7) * b.bob - 0.4 * b.windY) * s, `${name} y ${focus}`);
      close(p.rotation, 1 + 0.01 + 0.1 * b.spinFromVx, `${name} rotation is not scaled`);
    }

    const m = step('MagicLight', light);
    close(m.x, 500 + (0.1 + sway * l.sway + 0.9 * l.windX) * s, `light x ${focus}`);
    close(m.y, 300 + (-0.5 + Math.cos(time * 0.002 * l.bobRate + 0.7) * l.bob - 0.4 * l.windY) * s, `light y ${focus}`);
    close(m.spin, 0.3 + Math.sin(time * l.wobbleRate + 0.7) * l.wobble, 'light spin wobble is not scaled');

    const r = step('SparkLine', spark);
    close(r.x, 500 + (0.1 + 0.9 * k.windX + Math.sin(time * k.swayRate + 0.7) * k.sway) * s, `spark x ${focus}`);
    close(r.y, 300 + (-0.5 - 0.4 * k.windY) * s, `spark y ${focus}`);
    close(r.rotation, 1.01, 'spark turn is not scaled');

    const f = step('Sparkle', sparkle);
    close(f.x, 500 + 0.2 + 0.9 * e.windX, 'sparkles ignore the strength');
    close(f.y, 299.9, 'sparkle y');
    close(f.alpha, ((Math.sin(time * e.fadeRate + 0.7) + 1) / 2) * 0.3, 'sparkle fade');
  }
});

test('a blossom is pushed by its own radius and strength, a flagged leaf like a flower', () => {
  const page = pageWithHelpers();
  page.run('updatePointer(500, 300); updatePointer(500, 300)');
  const pushed = (name, isFlower, isGreen, distance) =>
    page.get(`(() => {
      const p = new ${name}(true);
      Object.assign(p, { x: 500 + ${distance}, y: 300, vx: 0, vy: 0, spin: 0, orbit: 0, isFlower: ${isFlower}, isGreen: ${isGreen} });
      const before = p.vx;
      p.update(0);
      return p.vx - before;
    })()`);
  // Between the two radii a petal is pushed, a flower is not.
  const { petal, flower } = BLOSSOM.repel;
  assert.ok(flower.radius < petal.radius, 'a flower reacts closer in than a petal');
  const between = (petal.radius + flower.radius) / 2;
  assert.ok(pushed('AruvelDrift', false, false, between) > 0);
  assert.equal(pushed('AruvelDrift', true, false, between), 0);
  assert.equal(pushed('VeridelleDrift', true, true, between), 0, 'a leaf with the flower flag');
  assert.ok(pushed('VeridelleDrift', false, true, between) > 0);
  // At half its radius the push is a quarter of its strength.
  close(pushed('AruvelDrift', true, false, flower.radius / 2), 0.25 * flower.strength, 'flower force at half its radius');
  close(pushed('AruvelDrift', false, false, petal.radius / 2), 0.25 * petal.strength, 'petal force at half its radius');
  close(pushed('MagicLight', false, false, LIGHT.repel.radius / 2), 0.25 * LIGHT.repel.strength, 'light force at half its radius');
  close(pushed('SparkLine', false, false, SPARK.repel.radius / 2), 0.25 * SPARK.repel.strength, 'spark force at half its radius');
});

test('blossoms and leaves are stamped with their size, opacity and mirror under the strength', () => {
  const page = pageWithHelpers();
  page.run(`
    globalThis.stamps = [];
    const original = drawSprite;
    globalThis.drawSprite = (...args) => { stamps.push([spriteOf(args[0]), ...args.slice(1)]); return original(...args); };
  `);
  const cases = [
    // class, flags, expected size factor, alpha factor, mirror taken from flip?
    ['AruvelDrift', { isFlower: true }, 1.22, 0.74, false, 'flower'],
    ['AruvelDrift', { isFlower: false }, 1, 1, true, 'petal'],
    ['VeridelleDrift', { isFlower: true, isGreen: false }, 1.22, 0.74, false, 'flower'],
    ['VeridelleDrift', { isFlower: true, isGreen: true }, 1, 1, true, 'leaf'],
  ];
  for (const [focus, p] of [['play', { size: 1.12, alpha: 1.18 }], ['quiet', { size: 0.82, alpha: 0.58 }]]) {
    page.run(`state.focus = '${focus}'`);
    for (const [name, flags, sizeFactor, alphaFactor, mirrored, kind] of cases) {
      page.run('stamps.length = 0');
      const sprite = { petal: 'petalColors[1]', flower: 'petalColors[1]', leaf: 'veridelleColors[4]' }[kind];
      page.run(`(() => {
        const d = new ${name}(true);
        Object.assign(d, ${JSON.stringify(flags)}, { x: 10, y: 20, size: 10, rotation: 0.5, alpha: 0.5, flip: -1 });
        d.sprite = getSprite('${kind}', ${sprite});
        d.draw();
      })()`);
      const [[spriteName, x, y, size, rotation, alpha, flip]] = page.get('stamps');
      const label = `${name} ${JSON.stringify(flags)} ${focus}`;
      assert.match(spriteName, new RegExp(`^${kind}:`), label);
      assert.deepEqual([x, y, rotation], [10, 20, 0.5], label);
      close(size, 10 * p.size * sizeFactor, `${label} size`);
      close(alpha, 0.5 * alphaFactor * p.alpha, `${label} alpha`);
      assert.equal(flip, mirrored ? -1 : 1, `${label} mirror`);
    }
  }
});

test('a magic light glows additively at its drawn offset with two hue-based glows', () => {
  const page = pageWithHelpers();
  page.run("state.focus = 'play'");
  const time = 500;
  // Draw order: x, y, size 4, phase 0.3, orbit 20, orbitSpeed 0.002, vx, vy, spin 0.25, alpha 0.5, hue 300.
  page.setRandom(sequence([0.5, 0.5, (4 - 2.2) / 5.8, 0.3 / TAU, (20 - 8) / 34, (0.002 - 0.0012) / 0.0026, 0.5, 0.5, (0.25 + 0.02) / 0.04, (0.5 - 0.22) / 0.36, 8 / 42]));
  page.ctx.clearLog();
  page.run(`(() => { const l = new MagicLight(true); l.x = 100; l.y = 200; l.draw(${time}); })()`);
  const calls = page.ctx.calls;
  const angle = time * 0.002 + 0.3;
  const translate = calls.find((c) => c.op === 'translate');
  close(translate.args[0], 100 + Math.sin(angle) * 20 * 0.24, 'drawn x');
  close(translate.args[1], 200 + Math.cos(angle) * 20 * 0.12, 'drawn y');
  close(calls.find((c) => c.op === 'rotate').args[0], 0.25, 'turned by its spin');
  const gradients = calls.filter((c) => c.op === 'createRadialGradient');
  const fills = calls.filter((c) => c.op === 'fillRect');
  const a = 0.5 * (0.72 + Math.sin(time * 0.004 + 0.3) * 0.28) * 1.18;
  const r = 4 * 1.12;
  assert.equal(gradients.length, 2);
  for (const [i, radius] of [[0, r * 5.2], [1, r * 1.7]]) {
    close(gradients[i].args[5], radius, `glow ${i} radius`);
    close(fills[i].alpha, a, `glow ${i} alpha`);
    assert.equal(fills[i].composite, 'lighter');
  }
  const hue = 292 + (8 / 42) * 42;
  const stopTexts = gradients.map((g) => g.gradient.stops.map(([o, c]) => `${o} ${c}`));
  assert.deepEqual(stopTexts, [
    [`0 hsla(${hue}, 96%, 88%, 0.34)`, `0.42 hsla(${hue + 24}, 92%, 72%, 0.11)`, `1 hsla(${hue}, 96%, 60%, 0)`],
    [`0 hsla(${hue + 8}, 100%, 94%, 0.68)`, `0.62 hsla(${hue}, 100%, 82%, 0.22)`, `1 hsla(${hue}, 100%, 70%, 0)`],
  ]);
  assert.equal(page.ctx.stack.length, 0);
});

test('a spark draws two long and two short rays, a core and a halo, hues past 360 kept as given', () => {
  const page = pageWithHelpers();
  page.run("state.focus = 'normal'");
  const time = 800;
  // Draw order: x, y, length, size, phase, vx, vy, rotation, spin, alpha, hue 343.
  page.setRandom(sequence([0.5, 0.5, (40 - 14) / 44, (2 - 1.4) / 2.4, 0.1 / TAU, 0.5, 0.5, 0, 0.5, (0.6 - 0.34) / 0.48, 51 / 52]));
  page.ctx.clearLog();
  page.run(`(() => { const s = new SparkLine(true); s.x = 50; s.y = 60; s.draw(${time}); })()`);
  const a = 0.6 * (0.74 + Math.sin(time * 0.005 + 0.1) * 0.26);
  const core = 2 * 1.8;
  const fills = page.ctx.ops('fill');
  assert.equal(fills.length, 6);
  const shapes = fills.map((c) => c.args[0].calls);
  const rayAlpha = [0.52, 0.34, 0.52, 0.34];
  rayAlpha.forEach((factor, k) => {
    close(fills[k].alpha, a * factor, `ray ${k} alpha`);
    assert.equal(fills[k].fillStyle, 'hsl(361, 100%, 94%)');
  });
  close(fills[4].alpha, a * 0.72, 'core alpha');
  assert.equal(fills[4].fillStyle, 'hsl(363, 100%, 96%)');
  close(fills[5].alpha, a * 0.18, 'halo alpha');
  assert.equal(fills[5].fillStyle, 'hsl(343, 100%, 82%)');
  assert.deepEqual(shapes.slice(4).map((calls) => calls.map((c) => c.op)), [['arc'], ['arc']]);
  close(shapes[4][0].args[2], core * 1.15, 'core radius');
  close(shapes[5][0].args[2], core * 3.6, 'halo radius');
  // Each ray: from (0, -w) out to its tip at (l, 0), back to (0, w), notched into the centre.
  shapes.slice(0, 4).forEach((calls, k) => {
    const l = k % 2 === 0 ? 40 : 40 * 0.68;
    const w = k % 2 === 0 ? core * 0.75 : core * 0.58;
    assert.deepEqual(calls.map((c) => c.op), ['moveTo', 'quadraticCurveTo', 'quadraticCurveTo', 'quadraticCurveTo', 'quadraticCurveTo']);
    const points = calls.map((c) => c.args).flat();
    const expected = [0, -w, 0.52 * l, -0.4 * w, l, 0, 0.52 * l, 0.4 * w, 0, w, 0.1 * l, 0.18 * w, 0, 0, 0.1 * l, -0.18 * w, 0, -w];
    points.forEach((v, i) => close(v, expected[i], `ray ${k} point ${i}`));
  });
  // Each ray is turned a quarter more than the one before, about the star's centre.
  const turns = fills.slice(0, 4).map((c) => Math.atan2(c.transform[1], c.transform[0]));
  const base = turns[0];
  turns.forEach((turn, k) => close(Math.cos(turn - base), Math.cos((k * Math.PI) / 2), `ray ${k} turn`));
  fills.forEach((c) => assert.deepEqual(c.transform.slice(4), [50, 60]));
  assert.ok(fills.every((c) => c.composite === 'source-over'));
  assert.equal(page.ctx.stack.length, 0);
});

test('sparkles show only with the night sky and above a faint threshold', () => {
  const page = pageWithHelpers();
  const cases = [
    [true, 0.3, true],
    [true, 0.021, true],
    [true, 0.02, false],
    [false, 0.3, false],
  ];
  for (const [night, alpha, drawn] of cases) {
    page.run(`state.showNight = ${night}`);
    page.ctx.clearLog();
    page.run(`(() => { const s = new Sparkle(true); s.alpha = ${alpha}; s.size = 2; s.draw(); })()`);
    const fills = page.ctx.ops('fillRect');
    assert.equal(fills.length, drawn ? 1 : 0, `night ${night}, alpha ${alpha}`);
    if (drawn) {
      close(fills[0].alpha, alpha, 'drawn at its alpha');
      close(fills[0].args[2], 2 * 3.4 * 2, 'glow square');
    }
  }
});
