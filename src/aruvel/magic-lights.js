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

  reset(initial = false) {
    const w = W();
    const h = H();
    this.x = random(-0.1 * w, 1.1 * w);
    this.y = initial ? random(0, h) : random(h + 20, h + 180);
    this.size = random(2.2, 8);
    this.phase = random(0, TAU);
    this.orbit = random(8, 42);
    this.orbitSpeed = random(0.0012, 0.0038);
    this.vx = random(-0.2, 0.2);
    this.vy = random(-0.9, -0.28);
    this.spin = random(-0.02, 0.02);
    this.alpha = random(0.22, 0.58);
    this.hue = random(292, 334);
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
    applyPointerRepel(this, 122, 5.2);
    const s = profile().speed;
    const sway = Math.sin(time * this.orbitSpeed + this.phase) * this.orbit;
    this.x += (this.vx + sway * 0.018 + state.windX * 0.08) * s;
    this.y += (this.vy + Math.cos(time * this.orbitSpeed * 0.8 + this.phase) * 0.18 + state.windY * 0.04) * s;
    // The light's angle wobbles slowly; it is an angle, not a turn rate.
    this.spin += Math.sin(time * 0.0007 + this.phase) * 0.0009;
    if (this.y < -80 || this.x < -140 || this.x > W() + 140) this.reset(false);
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
    ctx.globalCompositeOperation = 'source-over';
    ctx.globalAlpha = 1;
    restRenderTransform();
  }
}

const magicLights = makePool(180, () => new MagicLight(true));
