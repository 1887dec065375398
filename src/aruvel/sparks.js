// Rising four-rayed sparks.

'use strict';

class SparkLine {
  constructor(initial = false) {
    this.reset(initial);
  }

  get tunables() {
    return modes.spark;
  }

  reset(initial = false) {
    const t = this.tunables;
    const w = W();
    const h = H();
    this.x = random(t.x[0] * w, t.x[1] * w);
    this.y = initial ? random(t.y[0] * h, t.y[1] * h) : random(h + t.respawnY[0], h + t.respawnY[1]);
    this.length = randomIn(t.length);
    this.size = randomIn(t.size);
    this.phase = random(0, TAU);
    this.vx = randomIn(t.vx);
    this.vy = randomIn(t.vy);
    this.rotation = random(0, TAU);
    this.spin = randomIn(t.spin);
    this.alpha = randomIn(t.alpha);
    this.hue = randomIn(t.hue);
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
    const t = this.tunables;
    applyPointerRepel(this, t.repel.radius, t.repel.strength);
    const step = t.step;
    const s = profile().speed;
    this.x += (this.vx + state.windX * step.windX + Math.sin(time * step.swayRate + this.phase) * step.sway) * s;
    this.y += (this.vy + state.windY * step.windY) * s;
    this.rotation += this.spin * motion().spin;
    const exit = t.exit;
    if (this.y < -exit.top || this.x < -exit.left || this.x > W() + exit.right) this.reset(false);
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
    restContext();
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

const sparkLines = makeModePool('spark', SparkLine);
