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

  get tunables() {
    return sparkleTunables;
  }

  reset(initial = false) {
    const t = this.tunables;
    const w = W();
    const h = H();
    this.x = random(t.x[0] * w, t.x[1] * w);
    this.y = initial ? random(t.y[0] * h, t.y[1] * h) : random(t.respawnY[0] * h, t.respawnY[1] * h + t.respawnBelow);
    this.size = randomIn(t.size);
    this.phase = random(0, TAU);
    this.driftX = randomIn(t.driftX);
    this.driftY = randomIn(t.driftY);
    this.maxAlpha = randomIn(t.maxAlpha);
  }

  update(time) {
    const t = this.tunables;
    this.x += this.driftX + state.windX * t.step.windX;
    this.y += this.driftY;
    this.alpha = ((Math.sin(time * t.step.fadeRate + this.phase) + 1) / 2) * this.maxAlpha;
    const exit = t.exit;
    if (this.y < -exit.top || this.x < -exit.left || this.x > W() + exit.right) this.reset(false);
  }

  draw() {
    if (!state.showNight || this.alpha <= 0.02) return;
    if (!claimDrawArea(this.x, this.y, this.size * 3.4 * Math.SQRT2)) return;
    ctx.globalAlpha = this.alpha;
    drawSoftGlow(this.x, this.y, this.size * 3.4, SPARKLE_STOPS);
    restContext();
  }
}

const sparkles = makePool(sparkleTunables.count, () => new Sparkle(true));
