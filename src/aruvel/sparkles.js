// Sparkles of the night sky; they move in every mode.

'use strict';

const SPARKLE_STOPS = Object.freeze([
  Object.freeze([0, 'rgba(255, 244, 248, 0.64)']),
  Object.freeze([1, 'rgba(255, 244, 248, 0)']),
]);

class Sparkle {
  constructor(initial = false) {
    this.alpha = 0; // set by every update
    this.reset(initial);
  }

  reset(initial = false) {
    const w = W();
    const h = H();
    this.x = random(0, w);
    this.y = initial ? random(0, h) : random(0.2 * h, h + 80);
    this.size = random(0.7, 2.4);
    this.phase = random(0, TAU);
    this.driftX = random(-0.12, 0.25);
    this.driftY = random(-0.32, -0.06);
    this.maxAlpha = random(0.1, 0.38);
  }

  update(time) {
    this.x += this.driftX + state.windX * 0.03;
    this.y += this.driftY;
    this.alpha = ((Math.sin(time * 0.002 + this.phase) + 1) / 2) * this.maxAlpha;
    if (this.y < -20 || this.x < -20 || this.x > W() + 20) this.reset(false);
  }

  draw() {
    if (!state.showNight || this.alpha <= 0.02) return;
    if (!claimDrawArea(this.x, this.y, this.size * 3.4 * Math.SQRT2)) return;
    ctx.globalAlpha = this.alpha;
    drawSoftGlow(this.x, this.y, this.size * 3.4, SPARKLE_STOPS);
    ctx.globalAlpha = 1;
  }
}

const sparkles = makePool(58, () => new Sparkle(true));
