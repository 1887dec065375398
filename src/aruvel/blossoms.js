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

  reset(initial = false) {
    const w = W();
    const h = H();
    this.x = random(-0.12 * w, 1.08 * w);
    this.y = initial ? random(-0.2 * h, 1.05 * h) : random(-120, -20);
    this.size = random(7, 18);
    this.phase = random(0, TAU);
    this.orbit = random(6, 34);
    this.orbitSpeed = random(0.001, 0.003);
    this.vx = random(-0.12, 0.16);
    this.vy = random(0.14, 0.72);
    this.spin = random(-0.012, 0.012);
    this.rotation = random(0, TAU);
    this.alpha = random(0.36, 0.78);
    this.color = pickColor(petalColors);
    this.isFlower = Math.random() < 0.34;
    this.sprite = getSprite(this.isFlower ? 'flower' : 'petal', this.color);
    this.flip = Math.random() < 0.5 ? -1 : 1;
  }

  update(time) {
    if (this.isFlower) applyPointerRepel(this, 104, 4.8);
    else applyPointerRepel(this, 118, 6.2);
    const s = profile().speed;
    const sway = Math.sin(time * this.orbitSpeed + this.phase) * this.orbit;
    this.x += (this.vx + sway * 0.018 + state.windX * 0.28) * s;
    this.y +=
      (this.vy + Math.cos(time * this.orbitSpeed * 0.82 + this.phase) * 0.18 + state.windY * 0.2) * s;
    this.rotation += (this.spin + this.vx * 0.01) * motion().spin;
    // No test at the top: fresh respawns start above the window.
    if (this.y > H() + 80 || this.x < -120 || this.x > W() + 140) this.reset(false);
  }

  draw() {
    const p = profile();
    if (this.isFlower) {
      drawSprite(this.sprite, this.x, this.y, this.size * p.size * 1.22, this.rotation, this.alpha * 0.74 * p.alpha, 1);
    } else {
      drawSprite(this.sprite, this.x, this.y, this.size * p.size, this.rotation, this.alpha * p.alpha, this.flip);
    }
  }
}

const aruvelDrifts = makePool(122, () => new AruvelDrift(true));
