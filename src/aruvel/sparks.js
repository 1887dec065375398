// Rising four-rayed sparks.

'use strict';

class SparkLine {
  constructor(initial = false) {
    this.reset(initial);
  }

  reset(initial = false) {
    const w = W();
    const h = H();
    this.x = random(-0.08 * w, 1.08 * w);
    this.y = initial ? random(0, h) : random(h + 40, h + 180);
    this.length = random(14, 58);
    this.size = random(1.4, 3.8);
    this.phase = random(0, TAU);
    this.vx = random(-0.32, 0.34);
    this.vy = random(-1.15, -0.32);
    this.rotation = random(0, TAU);
    this.spin = random(-0.018, 0.018);
    this.alpha = random(0.34, 0.82);
    this.hue = random(292, 344);
    this.rayColor = hsl(this.hue + 18, 100, 94);
    this.coreColor = hsl(this.hue + 20, 100, 96);
    this.haloColor = hsl(this.hue, 100, 82);
    this.shapeLength = NaN;
    this.shapeCore = NaN;
    this.longRay = null;
    this.shortRay = null;
    this.coreDisc = null;
    this.haloDisc = null;
  }

  update(time) {
    applyPointerRepel(this, 126, 6.5);
    const s = profile().speed;
    this.x += (this.vx + state.windX * 0.12 + Math.sin(time * 0.001 + this.phase) * 0.18) * s;
    this.y += (this.vy + state.windY * 0.05) * s;
    this.rotation += this.spin * motion().spin;
    if (this.y < -90 || this.x < -140 || this.x > W() + 140) this.reset(false);
  }

  draw(time) {
    const p = profile();
    const twinkle = 0.74 + Math.sin(time * 0.005 + this.phase) * 0.26;
    const longRay = this.length * p.size;
    const core = this.size * p.size * 1.8;
    const a = this.alpha * twinkle * p.alpha;
    // The rays reach longRay from the centre, the halo core x 3.6.
    if (!claimDrawArea(this.x, this.y, longRay + core * 3.6)) return;
    if (longRay !== this.shapeLength || core !== this.shapeCore) this.makeShapes(longRay, core);
    ctx.translate(this.x, this.y);
    ctx.rotate(this.rotation);
    ctx.fillStyle = this.rayColor;
    // Long rays along the star's own x axis, short ones across it. The first
    // ray needs no turn of its own: a turn by 0 leaves the transform as it is.
    ctx.globalAlpha = a * 0.52;
    ctx.fill(this.longRay);
    for (let k = 1; k < 4; k += 1) {
      ctx.save();
      ctx.rotate(k * Math.PI * 0.5);
      ctx.globalAlpha = a * (k === 2 ? 0.52 : 0.34);
      ctx.fill(k === 2 ? this.longRay : this.shortRay);
      ctx.restore();
    }
    ctx.globalAlpha = a * 0.72;
    ctx.fillStyle = this.coreColor;
    ctx.fill(this.coreDisc);
    ctx.globalAlpha = a * 0.18;
    ctx.fillStyle = this.haloColor;
    ctx.fill(this.haloDisc);
    ctx.globalAlpha = 1;
    restRenderTransform();
  }

  // The star's outlines in its own frame depend only on its length and size
  // times the strength, so they are built again only when one of them changes.
  makeShapes(longRay, core) {
    this.shapeLength = longRay;
    this.shapeCore = core;
    this.longRay = rayPath(longRay, core * 0.75);
    this.shortRay = rayPath(longRay * 0.68, core * 0.58);
    this.coreDisc = discPath(core * 1.15);
    this.haloDisc = discPath(core * 3.6);
  }
}

// One ray from the centre to its tip at (l, 0), w wide at the base, with a
// notch back into the centre.
function rayPath(l, w) {
  const path = new Path2D();
  path.moveTo(0, -w);
  path.quadraticCurveTo(0.52 * l, -0.4 * w, l, 0);
  path.quadraticCurveTo(0.52 * l, 0.4 * w, 0, w);
  path.quadraticCurveTo(0.1 * l, 0.18 * w, 0, 0);
  path.quadraticCurveTo(0.1 * l, -0.18 * w, 0, -w);
  return path;
}

function discPath(radius) {
  const path = new Path2D();
  path.arc(0, 0, radius, 0, TAU);
  return path;
}

const sparkLines = makePool(108, () => new SparkLine(true));
