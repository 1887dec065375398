// What a mode needs besides its entry in the modes table: a pool of its own
// particle kind, sized by its tunables; a calm-motion entry with every factor;
// a particle that reads its own table; and the host events that choose it.
// Adding a mode that lacks any of these fails here, naming what is missing.

'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, recordingShell, settle } = require('./support/realm');

const CALM_FACTORS = ['count', 'speed', 'spin', 'tempo', 'wind', 'carry'];
const STRENGTH_FACTORS = ['count', 'alpha', 'repel', 'size', 'speed'];

test('every mode in the table has its pool of its own particles, reading its own tunables', () => {
  const page = loadPage();
  const report = page.get(`Object.keys(modes).map((mode) => {
    const pool = modePools[mode];
    const ok = Array.isArray(pool);
    const kinds = ok ? new Set(pool.map((p) => p.constructor.name)) : new Set();
    return {
      mode,
      hasPool: ok,
      size: ok ? pool.length : 0,
      count: modes[mode].count,
      kinds: [...kinds],
      readsOwnTable: ok && pool.every((p) => p.tunables === modes[mode]),
      frozen: Object.isFrozen(modes[mode]),
    };
  })`);
  assert.ok(report.length >= 1, 'the modes table names no mode');
  for (const r of report) {
    assert.ok(r.hasPool, `mode ${r.mode}: no pool; its particle file should make one with makeModePool('${r.mode}', ...)`);
    assert.ok(Number.isInteger(r.count) && r.count > 0, `mode ${r.mode}: tunables need a whole positive count`);
    assert.equal(r.size, r.count, `mode ${r.mode}: pool size`);
    assert.equal(r.kinds.length, 1, `mode ${r.mode}: one particle kind per pool, found ${r.kinds}`);
    assert.ok(r.readsOwnTable, `mode ${r.mode}: its particles' tunables getter should return modes.${r.mode}`);
    assert.ok(r.frozen, `mode ${r.mode}: its table should be frozen`);
  }
  // No two modes share a pool or a particle kind.
  const kinds = report.map((r) => r.kinds[0]);
  assert.equal(new Set(kinds).size, kinds.length, `particle kinds ${kinds}`);
  // And no pool belongs to a mode the table does not name.
  assert.deepEqual(page.get('Object.keys(modePools).sort()'), report.map((r) => r.mode).sort());
});

test('every mode has calm motion with every factor, and a calm profile for every strength', () => {
  const page = loadPage();
  const modes = page.get('Object.keys(modes)');
  const strengths = page.get('Object.keys(focusProfiles)');
  for (const mode of modes) {
    const calm = page.get(`modes.${mode}.calm`);
    assert.ok(calm, `mode ${mode}: no calm entry in its tunables`);
    for (const factor of CALM_FACTORS) {
      assert.ok(Number.isFinite(calm[factor]) && calm[factor] >= 0, `mode ${mode}: calm.${factor} must be a number >= 0`);
    }
    for (const focus of strengths) {
      const p = page.get(`(() => { state.calm = true; state.mode = '${mode}'; state.focus = '${focus}'; return { ...profile() }; })()`);
      assert.deepEqual(Object.keys(p).sort(), [...STRENGTH_FACTORS].sort(), `${mode} ${focus}`);
      assert.ok(p.count <= calm.count, `${mode} ${focus}: calm caps the share`);
      assert.equal(page.run(`motion() === modes.${mode}.calm`), true, `${mode}: calm motion is its own entry`);
    }
  }
});

test('the host chooses each mode and strength of the tables by name, and nothing else', async () => {
  const host = recordingShell();
  const page = loadPage({ shell: host.shell });
  await settle();
  const modes = page.get('Object.keys(modes)');
  const strengths = page.get('Object.keys(focusProfiles)');
  for (const mode of modes) {
    host.send('aruvel-mode-changed', mode);
    assert.equal(page.get('state.mode'), mode);
    assert.equal(page.run(`activePool() === modePools.${mode}`), true, `${mode} draws its own pool`);
  }
  for (const focus of strengths) {
    host.send('aruvel-focus-changed', focus);
    assert.equal(page.get('state.focus'), focus);
  }
  // Anything that is not a name in the tables falls back to the defaults,
  // including a list holding a name and a member of every object.
  const defaults = page.get('[DEFAULT_MODE, DEFAULT_FOCUS]');
  for (const wrong of ['nope', 'toString', '__proto__', [modes[1]], null, 3]) {
    host.send('aruvel-mode-changed', modes[1]);
    host.send('aruvel-mode-changed', wrong);
    assert.equal(page.get('state.mode'), defaults[0], `mode ${JSON.stringify(wrong)}`);
    host.send('aruvel-focus-changed', strengths[0]);
    host.send('aruvel-focus-changed', wrong);
    assert.equal(page.get('state.focus'), defaults[1], `focus ${JSON.stringify(wrong)}`);
  }
  assert.ok(modes.includes(defaults[0]) && strengths.includes(defaults[1]), 'the defaults are in the tables');
});

test('every tunables range is a [low, high] pair of numbers', () => {
  const page = loadPage();
  const bad = page.get(`(() => {
    const bad = [];
    const visit = (value, where) => {
      if (Array.isArray(value)) {
        if (!(value.length === 2 && value.every(Number.isFinite) && value[0] <= value[1])) bad.push(where);
      } else if (typeof value === 'object' && value !== null) {
        for (const [key, inner] of Object.entries(value)) visit(inner, where + '.' + key);
      } else if (!Number.isFinite(value)) bad.push(where);
    };
    visit(modes, 'modes');
    visit(sparkleTunables, 'sparkleTunables');
    visit(pointerTunables, 'pointerTunables');
    return bad;
  })()`);
  assert.deepEqual(bad, []);
});
