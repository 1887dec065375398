// Saving power the page draws every other display frame, and each frame it
// draws is the one the page drawing every frame draws there: the same
// particles in the same places, the same calls on the canvas, whatever the
// pointer, the mode or the night sky did in between. The frames it leaves
// out touch the canvas not at all.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, recordingShell, settle } = require('./support/realm');

const POOLS = ['aruvelDrifts', 'veridelleDrifts', 'magicLights', 'sparkLines', 'sparkles'];

// What a particle draws from its last frame drawn, not where it is: a light's
// glows and a spark's outlines are kept while their size stays.
const DRAWING_CACHES = ['glowRadius', 'shapeLength', 'shapeCore'];

// Every number and flag of every particle, and what steers them.
function scene(page) {
  return page.get(`({
    particles: [${POOLS.join(',')}].map((pool) => pool.map((p) =>
      Object.entries(p).filter(([k, v]) => (typeof v === 'number' || typeof v === 'boolean') &&
        !${JSON.stringify(DRAWING_CACHES)}.includes(k)))),
    pointer: { ...pointer },
    wind: [state.windX, state.windY],
  })`);
}

// The canvas calls of a frame made after its clear, with every canvas they
// draw from (a sprite, a night layer) named by its size and what was painted
// into it, so that two pages' calls compare.
function canvasName(canvas) {
  return `canvas ${canvas.width}x${canvas.height} ${JSON.stringify(canvas.context?.calls ?? [], plain)}`;
}

function plain(key, value) {
  return value !== null && typeof value === 'object' && 'pixelWidth' in value ? canvasName(value) : value;
}

// What a call draws with: the fill style counts only for a fill (the
// context keeps whatever the last frame drawn left in it), and a gradient by
// what it is, not when it was made (a light keeps its glows from the last
// frame it drew while their size stays).
function drawnAfterClear(page) {
  const calls = page.ctx.calls
    .filter((call) => call.op !== 'createRadialGradient' && call.op !== 'createLinearGradient')
    .map(({ fillStyle, depth, ...call }) => (call.op === 'fill' || call.op === 'fillRect' ? { ...call, fillStyle } : call));
  return JSON.parse(JSON.stringify(calls, plain));
}

test('saving power, every other frame is drawn and shows what drawing every frame shows there', async () => {
  const pages = [];
  for (let i = 0; i < 2; i += 1) {
    const host = recordingShell();
    const page = loadPage({ width: 1440, height: 900, seed: 7, shell: host.shell });
    await settle();
    // What a frame draws once it has cleared the last one's pixels: the
    // clear itself differs, since the page saving power clears what it drew
    // two frames ago.
    page.run('{ const clear = clearCanvas; clearCanvas = () => { clear(); ctx.clearLog(); }; }');
    pages.push({ host, page });
  }
  const [full, saving] = pages;
  saving.host.send('aruvel-power-saving-changed', true);

  // What both pages are told, before the frame of that number.
  const events = new Map([
    [5, [['aruvel-cursor-moved', [700, 420]]]],
    [6, [['aruvel-cursor-moved', [730, 440]]]],
    [9, [['aruvel-night-changed', true]]],
    [14, [['aruvel-mode-changed', 'magic'], ['aruvel-cursor-moved', [200, 300]]]],
    [21, [['aruvel-focus-changed', 'play']]],
    [27, [['aruvel-mode-changed', 'veridelle'], ['aruvel-night-changed', false]]],
    [33, [['aruvel-mode-changed', 'spark']]],
  ]);
  const drew = [];
  for (let frame = 1; frame <= 40; frame += 1) {
    for (const [name, payload] of events.get(frame) ?? []) {
      full.host.send(name, payload);
      saving.host.send(name, payload);
    }
    const timestamp = 1000 + frame * 16.7;
    for (const { page } of pages) {
      page.ctx.clearLog();
      page.frame(timestamp);
    }
    drew.push(saving.page.ctx.calls.length > 0);
    if (!drew.at(-1)) continue;
    assert.deepEqual(scene(saving.page), scene(full.page), `the scene at frame ${frame}`);
    assert.deepEqual(drawnAfterClear(saving.page), drawnAfterClear(full.page), `the drawing at frame ${frame}`);
  }
  // A few frames drawn in a row learn the pace; from then on every other one.
  const learnt = drew.indexOf(false);
  assert.ok(learnt > 0 && learnt <= 8, `frames drawn in a row first: ${learnt}`);
  assert.deepEqual(drew.slice(learnt), drew.slice(learnt).map((_, i) => i % 2 === 1), 'every other frame is drawn');
  // The frames left out moved the scene all the same.
  assert.deepEqual(scene(saving.page), scene(full.page), 'the scene after the last frame');

  saving.host.send('aruvel-power-saving-changed', false);
  for (let frame = 41; frame <= 44; frame += 1) {
    for (const { page } of pages) {
      page.ctx.clearLog();
      page.frame(1000 + frame * 16.7);
    }
    assert.ok(saving.page.ctx.calls.length > 0, `back to every frame: frame ${frame} is drawn`);
  }
});

// A machine whose drawing cannot keep up with the display: the next frame
// comes `drawCost(elapsed ms)` after a frame that drew, one display refresh
// after a frame that did not. Gives the frames drawn and the steps taken in
// the last `measured` ms of `duration`.
async function runSlowMachine({ saving, drawCost = () => 80, refresh = 16.7, duration = 4000, measured = duration }) {
  const host = recordingShell();
  const page = loadPage({ width: 1440, height: 900, seed: 3, shell: host.shell });
  await settle();
  page.run('globalThis.steps = 0; { const update = Sparkle.prototype.update; Sparkle.prototype.update = function (t) { if (this === sparkles[0]) steps += 1; return update.call(this, t); }; }');
  if (saving) host.send('aruvel-power-saving-changed', true);
  let drawn = 0;
  let stepsBefore = 0;
  for (let timestamp = 1000; timestamp < 1000 + duration; ) {
    const measuring = timestamp >= 1000 + duration - measured;
    if (!measuring) stepsBefore = page.run('steps');
    page.ctx.clearLog();
    page.frame(timestamp);
    const drew = page.ctx.calls.length > 0;
    if (drew && measuring) drawn += 1;
    timestamp += drew ? drawCost(timestamp - 1000) : refresh;
  }
  return { drawn, steps: page.run('steps') - stepsBefore };
}

test('where drawing cannot keep up with the display, saving power halves the frames drawn, not the pace of the scene', async () => {
  const full = await runSlowMachine({ saving: false });
  const saving = await runSlowMachine({ saving: true });
  const drawn = saving.drawn / full.drawn;
  const pace = saving.steps / full.steps;
  assert.ok(drawn > 0.4 && drawn < 0.6, `frames drawn: ${saving.drawn} against ${full.drawn}`);
  assert.ok(pace > 0.85 && pace < 1.15, `steps: ${saving.steps} against ${full.steps}`);
});

test('saving power follows the pace of drawing when the load of the machine changes', async () => {
  // Drawing gets twice as quick 4 s in; measured over the last 5 s of 20.
  const run = (saving) => runSlowMachine({ saving, drawCost: (t) => (t < 4000 ? 80 : 40), duration: 20000, measured: 5000 });
  const full = await run(false);
  const saving = await run(true);
  const pace = saving.steps / full.steps;
  assert.ok(pace > 0.85 && pace < 1.15, `steps: ${saving.steps} against ${full.steps}`);
  const drawn = saving.drawn / full.drawn;
  assert.ok(drawn > 0.4 && drawn < 0.6, `frames drawn: ${saving.drawn} against ${full.drawn}`);
});

// Frames stop for a pause or while the page is hidden: the time they stood
// still is not the pace of drawing, and the first frame after it draws.
test('frames that stop for a while leave the learnt pace alone', async () => {
  const stops = [
    ['a pause', (host) => host.send('aruvel-paused-changed', true), (host) => host.send('aruvel-paused-changed', false)],
    ['a hidden page', () => {}, (host, page) => page.dispatch('visibilitychange', {})],
  ];
  for (const [name, stop, start] of stops) {
    // Stopped while drawing every frame, and while saving power after a
    // frame drawn and after a step between two.
    for (const [savingBefore, framesBefore] of [[false, 8], [true, 8], [true, 9]]) {
      const label = `${name}, ${savingBefore ? 'saving power' : 'every frame'}, after ${framesBefore} frames`;
      const host = recordingShell();
      const page = loadPage({ shell: host.shell });
      await settle();
      if (savingBefore) host.send('aruvel-power-saving-changed', true);
      let timestamp = 1000;
      const frame = () => {
        page.ctx.clearLog();
        page.frame(timestamp);
        timestamp += 16.7;
        return page.ctx.calls.length > 0;
      };
      for (let i = 0; i < framesBefore; i += 1) frame();
      stop(host, page);
      timestamp += 3000;
      start(host, page);
      assert.equal(frame(), true, `${label}: the first frame after draws`);
      host.send('aruvel-power-saving-changed', true);
      assert.deepEqual([frame(), frame(), frame(), frame()], [false, true, false, true], `${label}: the pace after`);
    }
  }
});

test('a frame left out still asks for the next one, and a pause clears at once as always', async () => {
  const host = recordingShell();
  const page = loadPage({ shell: host.shell });
  await settle();
  host.send('aruvel-power-saving-changed', true);
  const timestamps = [1000, 1016, 1033];
  for (const timestamp of timestamps) {
    page.frame(timestamp);
    assert.equal(page.frames.size, 1, `a frame is requested after ${timestamp}`);
  }
  page.ctx.clearLog();
  host.send('aruvel-paused-changed', true);
  assert.equal(page.frames.size, 0);
  assert.deepEqual(page.ctx.ops('clearRect').map((c) => c.args), [[0, 0, 1440, 900]]);
});
