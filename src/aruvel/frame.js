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

  clearCanvas();
  // With the night sky on, the background holds the trees too.
  drawBackground(time);
  // Sparkles move in every mode, so the night sky shows them where their
  // motion has brought them whenever it is switched on.
  for (let i = 0; i < sparkles.length; i += 1) {
    sparkles[i].update(time);
    sparkles[i].draw();
  }

  // Lights and sparks take the time for their twinkle; blossoms ignore it.
  const pool = activePool();
  const n = pool.length;
  for (let i = 0; i < n; i += 1) {
    if (!shouldDraw(i / n)) continue;
    pool[i].update(time);
    pool[i].draw(time);
  }

  state.animationFrame = requestAnimationFrame(animate);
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
    state.animationFrame = requestAnimationFrame(animate);
  }
}
