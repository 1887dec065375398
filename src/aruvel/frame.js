// The frame loop and pausing.

'use strict';

function activePool() {
  return ownEntry(modePools, state.mode, DEFAULT_MODE);
}

function animate(timestamp) {
  if (state.startTime === 0) state.startTime = timestamp;
  if (state.paused) {
    ctx.clearRect(0, 0, W(), H());
    return;
  }
  // Scene time runs slower in calm motion: it only sets the phase of sways,
  // twinkles and the moon's swing.
  const time = (timestamp - state.startTime) * motion().tempo;
  const work = paceFrame(timestamp);
  for (let step = 1; step <= work.steps; step += 1) moveScene(time, work.draws && step === work.steps);
  state.animationFrame = requestAnimationFrame(animate);
}

// One step of every particle in view, drawn as it goes when `draws` is set.
function moveScene(time, draws) {
  if (draws) {
    clearCanvas();
    // With the night sky on, the background holds the trees too.
    drawBackground(time);
  }
  // Sparkles move in every mode, so the night sky shows them where their
  // motion has brought them whenever it is switched on.
  for (let i = 0; i < sparkles.length; i += 1) {
    sparkles[i].update(time);
    if (draws) sparkles[i].draw();
  }

  // Lights and sparks take the time for their twinkle; blossoms ignore it.
  const pool = activePool();
  const n = pool.length;
  for (let i = 0; i < n; i += 1) {
    if (!shouldDraw(i / n)) continue;
    pool[i].update(time);
    if (draws) pool[i].draw(time);
  }
}

function setPaused(paused) {
  const next = Boolean(paused);
  if (next === state.paused) return;
  state.paused = next;
  const now = performance.now();
  if (next) {
    state.pausedAt = now - state.startTime;
    cancelAnimationFrame(state.animationFrame);
    ctx.clearRect(0, 0, W(), H());
  } else {
    // Scene time goes on from where the pause stopped it.
    state.startTime = now - state.pausedAt;
    restartFramePacing();
    state.animationFrame = requestAnimationFrame(animate);
  }
}
