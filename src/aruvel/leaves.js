// The leafy mode: pink blossoms and green leaves.

'use strict';

// Three pinks, then three greens (g above r marks a leaf colour).
const veridelleColors = Object.freeze([
  Object.freeze({ r: 232, g: 88, b: 122 }),
  Object.freeze({ r: 247, g: 135, b: 154 }),
  Object.freeze({ r: 255, g: 224, b: 230 }),
  Object.freeze({ r: 90, g: 158, b: 95 }),
  Object.freeze({ r: 61, g: 122, b: 65 }),
  Object.freeze({ r: 144, g: 198, b: 149 }),
]);

class VeridelleDrift extends AruvelDrift {
  reset(initial = false) {
    super.reset(initial);
    this.color = pickColor(veridelleColors);
    this.isFlower = Math.random() < 0.22;
    this.isGreen = this.color.g > this.color.r;
    this.alpha = this.isGreen ? random(0.26, 0.58) : random(0.28, 0.68);
    this.size = this.isGreen ? random(5, 13) : random(6, 16);
    // A leaf keeps its flower flag, which only picks the gentler push.
    const kind = this.isGreen ? 'leaf' : this.isFlower ? 'flower' : 'petal';
    this.sprite = getSprite(kind, this.color);
  }

  draw() {
    if (!this.isGreen) {
      super.draw();
      return;
    }
    const p = profile();
    drawSprite(this.sprite, this.x, this.y, this.size * p.size, this.rotation, this.alpha * p.alpha, this.flip);
  }
}

const veridelleDrifts = makePool(124, () => new VeridelleDrift(true));
