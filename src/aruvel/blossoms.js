// Cherry-blossom petals and five-petal flowers.

'use strict';

const petalColors = Object.freeze([
  Object.freeze({ r: 255, g: 246, b: 248 }),
  Object.freeze({ r: 255, g: 230, b: 238 }),
  Object.freeze({ r: 255, g: 211, b: 226 }),
  Object.freeze({ r: 255, g: 190, b: 213 }),
  Object.freeze({ r: 248, g: 158, b: 190 }),
  Object.freeze({ r: 237, g: 128, b: 173 }),
]);

class AruvelDrift {
  constructor(initial = false) {
    this.reset(initial);
  }

  get tunables() {
    return modes.aruvel;
  }

  reset(initial = false) {
    const t = this.tunables;
    const w = W();
    const h = H();
    this.x = random(t.x[0] * w, t.x[1] * w);
    this.y = initial ? random(t.y[0] * h, t.y[1] * h) : randomIn(t.respawnY);
    this.size = randomIn(t.size);
    this.phase = random(0, TAU);
    this.orbit = randomIn(t.orbit);
    this.orbitSpeed = randomIn(t.orbitSpeed);
    this.vx = randomIn(t.vx);
    this.vy = randomIn(t.vy);
    this.spin = randomIn(t.spin);
    this.rotation = random(0, TAU);
    this.alpha = randomIn(t.alpha);
    this.color = pickColor(petalColors);
    this.isFlower = Math.random() < t.flowerShare;
    this.sprite = getSprite(this.isFlower ? 'flower' : 'petal', this.color);
    this.flip = Math.random() < 0.5 ? -1 : 1;
  }

  update(time) {
    const t = this.tunables;
    const push = this.isFlower ? t.repel.flower : t.repel.petal;
    applyPointerRepel(this, push.radius, push.strength);
    const step = t.step;
    const s = profile().speed;
    const sway = Math.sin(time * this.orbitSpeed + this.phase) * this.orbit;
    this.x += (this.vx + sway * step.sway + state.windX * step.windX) * s;
    const bob = Math.cos(time * this.orbitSpeed * step.bobRate + this.phase) * step.bob;
    this.y += (this.vy + bob + state.windY * step.windY) * s;
    this.rotation += (this.spin + this.vx * step.spinFromVx) * motion().spin;
    // No test at the top: fresh respawns start above the window.
    const exit = t.exit;
    if (this.y > H() + exit.bottom || this.x < -exit.left || this.x > W() + exit.right) this.reset(false);
  }

  draw() {
    const p = profile();
    if (this.isFlower) {
      const look = this.tunables.flowerLook;
      drawSprite(
        this.sprite,
        this.x,
        this.y,
        this.size * p.size * look.size,
        this.rotation,
        this.alpha * look.alpha * p.alpha,
        1,
      );
    } else {
      drawSprite(this.sprite, this.x, this.y, this.size * p.size, this.rotation, this.alpha * p.alpha, this.flip);
    }
  }
}

const aruvelDrifts = makeModePool('aruvel', AruvelDrift);
