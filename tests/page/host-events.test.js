'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, recordingShell, settle } = require('./support/realm');

const EVENT_ORDER = [
  'aruvel-paused-changed',
  'aruvel-night-changed',
  'aruvel-mode-changed',
  'aruvel-focus-changed',
  'aruvel-cursor-moved',
  'aruvel-power-saving-changed',
];

test('the events are subscribed one after another, each waiting for the last', async () => {
  const started = [];
  let release;
  const shell = {
    event: {
      listen: (name) => {
        started.push(name);
        // Hold the first subscription open: nothing else may start meanwhile.
        if (name === EVENT_ORDER[0]) return new Promise((resolve) => (release = resolve));
        return Promise.resolve();
      },
    },
  };
  const page = loadPage({ shell });
  await settle();
  assert.deepEqual(started, [EVENT_ORDER[0]]);
  release();
  await settle();
  assert.deepEqual(started, EVENT_ORDER);
  assert.equal(page.warnings.length, 0);
});

test('payloads set the state by their truth value or by exact name, with fallbacks', async () => {
  const host = recordingShell();
  const page = loadPage({ shell: host.shell });
  await settle();

  const truthCases = [
    [true, true],
    [false, false],
    [0, false],
    ['', false],
    [null, false],
    [undefined, false],
    [1, true],
    ['false', true],
    [[], true],
    [{}, true],
  ];
  for (const [payload, expected] of truthCases) {
    host.send('aruvel-night-changed', payload);
    assert.equal(page.run('state.showNight'), expected, `night ${JSON.stringify(payload)}`);
    host.send('aruvel-paused-changed', payload);
    assert.equal(page.run('state.paused'), expected, `paused ${JSON.stringify(payload)}`);
    host.send('aruvel-power-saving-changed', payload);
    assert.equal(page.run('state.savingPower'), expected, `saving power ${JSON.stringify(payload)}`);
  }

  const modeCases = [
    ['magic', 'magic'],
    ['spark', 'spark'],
    ['veridelle', 'veridelle'],
    ['aruvel', 'aruvel'],
    ['Magic', 'aruvel'],
    [' spark', 'aruvel'],
    [3, 'aruvel'],
    [null, 'aruvel'],
    [['magic'], 'aruvel'],
    [undefined, 'aruvel'],
  ];
  for (const [payload, expected] of modeCases) {
    host.send('aruvel-mode-changed', 'magic');
    host.send('aruvel-mode-changed', payload);
    assert.equal(page.run('state.mode'), expected, `mode ${JSON.stringify(payload)}`);
  }

  const focusCases = [
    ['quiet', 'quiet'],
    ['play', 'play'],
    ['normal', 'normal'],
    ['PLAY', 'normal'],
    ['loud', 'normal'],
    [0, 'normal'],
    [undefined, 'normal'],
  ];
  for (const [payload, expected] of focusCases) {
    host.send('aruvel-focus-changed', 'quiet');
    host.send('aruvel-focus-changed', payload);
    assert.equal(page.run('state.focus'), expected, `focus ${JSON.stringify(payload)}`);
  }
});

test('cursor payloads move the pointer only when they carry two numbers', async () => {
  const host = recordingShell();
  const page = loadPage({ shell: host.shell, width: 1440, height: 900 });
  await settle();
  const cases = [
    { payload: [100, 200], moves: [100, 200] },
    { payload: ['300', '40.5'], moves: [300, 40.5] },
    { payload: [' 12 ', '-8'], moves: [12, -8] },
    { payload: [5, 6, 7], moves: [5, 6] },
    { payload: undefined, moves: null },
    { payload: [], moves: null },
    { payload: [100], moves: null },
    { payload: ['abc', 10], moves: null },
    { payload: [10, '12px'], moves: null },
    { payload: ['', 10], moves: null },
    { payload: [null, 10], moves: null },
    { payload: [true, 10], moves: null },
    { payload: ['Infinity', 10], moves: null },
    { payload: '12', moves: null },
    { payload: { 0: 1, 1: 2 }, moves: null },
  ];
  for (const { payload, moves } of cases) {
    page.run('updatePointer(720, 450)');
    const before = page.get('[{ ...pointer }, state.windX, state.windY]');
    host.send('aruvel-cursor-moved', payload);
    const after = page.get('[{ ...pointer }, state.windX, state.windY]');
    if (moves === null) {
      assert.deepEqual(after, before, `ignored: ${JSON.stringify(payload)}`);
    } else {
      assert.deepEqual([after[0].x, after[0].y], moves, JSON.stringify(payload));
      assert.notEqual(after[1], before[1], `wind follows ${JSON.stringify(payload)}`);
    }
  }
  // A message without any payload field at all.
  host.sendRaw('aruvel-cursor-moved', { event: 'aruvel-cursor-moved' });
  host.sendRaw('aruvel-night-changed', undefined);
  assert.equal(page.run('state.showNight'), false);
});

test('while paused events still change the state, shown by the first frame after resuming', async () => {
  const host = recordingShell();
  const page = loadPage({ shell: host.shell });
  await settle();
  host.send('aruvel-paused-changed', true);
  assert.equal(page.frames.size, 0);
  host.send('aruvel-mode-changed', 'spark');
  host.send('aruvel-night-changed', true);
  host.send('aruvel-cursor-moved', [10, 20]);
  assert.equal(page.frames.size, 0, 'no event restarts the frames');
  assert.deepEqual(page.get('[state.mode, state.showNight, pointer.x, pointer.y]'), ['spark', true, 10, 20]);
  host.send('aruvel-paused-changed', true);
  host.send('aruvel-paused-changed', false);
  assert.equal(page.frames.size, 1);
  page.ctx.clearLog();
  page.frame(5000);
  const backdrop = page.run('nightLayers.backdrop');
  assert.ok(page.ctx.ops('drawImage').some((c) => c.args[0] === backdrop), 'the night sky is drawn');
  assert.ok(page.ctx.ops('fill').length > 0, 'sparks are drawn');
});

test('a failed subscription leaves earlier ones in force and warns once', async () => {
  const host = recordingShell({ failOn: 'aruvel-mode-changed' });
  const page = loadPage({ shell: host.shell });
  await settle();
  assert.deepEqual(host.order, EVENT_ORDER.slice(0, 3), 'nothing is tried after the failure');
  assert.equal(page.warnings.length, 1);
  assert.match(String(page.warnings[0][0]), /event interface is unavailable/);
  assert.match(String(page.warnings[0][1]), /cannot listen to aruvel-mode-changed/);
  host.send('aruvel-night-changed', true);
  assert.equal(page.run('state.showNight'), true);
  host.send('aruvel-paused-changed', true);
  assert.equal(page.run('state.paused'), true);
});

test('a shell that refuses the power-saving event leaves the five before it in force', async () => {
  const host = recordingShell({ failOn: 'aruvel-power-saving-changed' });
  const page = loadPage({ shell: host.shell });
  await settle();
  assert.deepEqual(host.order, EVENT_ORDER);
  assert.equal(page.warnings.length, 1);
  host.send('aruvel-cursor-moved', [10, 20]);
  host.send('aruvel-mode-changed', 'spark');
  assert.deepEqual(page.get('[pointer.x, pointer.y, state.mode, state.savingPower]'), [10, 20, 'spark', false]);
});

test('a listen that throws at once counts as a failed subscription', async () => {
  const shell = {
    event: {
      listen: () => {
        throw new Error('no bridge');
      },
    },
  };
  const page = loadPage({ shell });
  await settle();
  assert.equal(page.warnings.length, 1);
  assert.match(String(page.warnings[0][1]), /no bridge/);
});

test('without the shell global the page warns once and runs its initial scene', async () => {
  for (const shell of [undefined, {}, { event: null }]) {
    const page = loadPage({ shell, width: 1440, height: 900 });
    await settle();
    // The vm realm has no module loader, so the fallback import fails here.
    assert.equal(page.warnings.length, 1, `shell ${JSON.stringify(shell)}`);
    assert.match(String(page.warnings[0][0]), /event interface is unavailable/);
    assert.deepEqual(page.get('[state.mode, state.focus, state.showNight, state.windX, state.windY, pointer.active]'), [
      'aruvel',
      'normal',
      false,
      0.55,
      0.35,
      false,
    ]);
    page.frame(1000);
    page.ctx.clearLog();
    page.frame(1016);
    // Every blossom inside the window is stamped where it stands.
    const stamps = page.ctx.ops('drawImage').map((c) => `${c.transform[4]},${c.transform[5]}`);
    const inside = page.get('aruvelDrifts.filter((p) => p.x >= 0 && p.x <= 1440 && p.y >= 0 && p.y <= 900).map((p) => `${p.x},${p.y}`)');
    assert.ok(inside.length > 61, `most blossoms are in the window (${inside.length})`);
    for (const at of inside) assert.ok(stamps.includes(at), `blossom at ${at} is drawn`);
  }
});
