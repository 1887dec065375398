// Rising magic lights.

'use strict';

// Colour texts depend only on a particle's hue, so they are made at reset
// rather than on every frame.
function hsla(hue, saturation, lightness, alpha) {
  return `hsla(${hue}, ${saturation}%, ${lightness}%, ${alpha})`;
}

function hsl(hue, saturation, lightness) {
  return `hsl(${hue}, ${saturation}%, ${lightness}%)`;
}

class MagicLight {
  constructor(initial = false) {
    this.reset(initial);
  }

  get tunables() {
    return modes.magic;
  }

  reset(initial = false) {
    const t = this.tunables;
    const w = W();
    const h = H();
    this.x = random(t.x[0] * w, t.x[1] * w);
    this.y = initial ? random(t.y[0] * h, t.y[1] * h) : random(h + t.respawnY[0], h + t.respawnY[1]);
    this.size = randomIn(t.size);
    this.phase = random(0, TAU);
    this.orbit = randomIn(t.orbit);
    this.orbitSpeed = randomIn(t.orbitSpeed);
    this.vx = randomIn(t.vx);
    this.vy = randomIn(t.vy);
    this.spin = randomIn(t.spin);
    this.alpha = randomIn(t.alpha);
    this.hue = randomIn(t.hue);
    this.outerStops = [
      [0, hsla(this.hue, 96, 88, 0.34)],
      [0.42, hsla(this.hue + 24, 92, 72, 0.11)],
      [1, hsla(this.hue, 96, 60, 0)],
    ];
    this.innerStops = [
      [0, hsla(this.hue + 8, 100, 94, 0.68)],
      [0.62, hsla(this.hue, 100, 82, 0.22)],
      [1, hsla(this.hue, 100, 70, 0)],
    ];
    // The glows depend only on the hue and the drawn radius (size x strength),
    // so they are kept until one of them changes.
    this.glowRadius = NaN;
    this.outerGlow = null;
    this.innerGlow = null;
  }

  update(time) {
    const t = this.tunables;
    applyPointerRepel(this, t.repel.radius, t.repel.strength);
    const step = t.step;
    const s = profile().speed;
    const sway = Math.sin(time * this.orbitSpeed + this.phase) * this.orbit;
    this.x += (this.vx + sway * step.sway + state.windX * step.windX) * s;
    const bob = Math.cos(time * this.orbitSpeed * step.bobRate + this.phase) * step.bob;
    this.y += (this.vy + bob + state.windY * step.windY) * s;
    // The light's angle wobbles slowly; it is an angle, not a turn rate.
    this.spin += Math.sin(time * step.wobbleRate + this.phase) * step.wobble;
    const exit = t.exit;
    if (this.y < -exit.top || this.x < -exit.left || this.x > W() + exit.right) this.reset(false);
  }

  draw(time) {
    const p = profile();
    const twinkle = 0.72 + Math.sin(time * 0.004 + this.phase) * 0.28;
    const a = this.alpha * twinkle * p.alpha;
    const angle = time * this.orbitSpeed + this.phase;
    const cx = this.x + Math.sin(angle) * this.orbit * 0.24;
    const cy = this.y + Math.cos(angle) * this.orbit * 0.12;
    const r = this.size * p.size;
    if (!claimDrawArea(cx, cy, r * 5.2 * Math.SQRT2)) return;
    ctx.translate(cx, cy);
    ctx.rotate(this.spin);
    ctx.globalAlpha = a;
    ctx.globalCompositeOperation = 'lighter';
    if (r !== this.glowRadius) {
      this.glowRadius = r;
      this.outerGlow = makeSoftGlow(ctx, 0, 0, r * 5.2, this.outerStops);
      this.innerGlow = makeSoftGlow(ctx, 0, 0, r * 1.7, this.innerStops);
    }
    fillSoftGlow(ctx, this.outerGlow, 0, 0, r * 5.2);
    fillSoftGlow(ctx, this.innerGlow, 0, 0, r * 1.7);
    restContext();
  }
}

const magicLights = makeModePool('magic', MagicLight);
