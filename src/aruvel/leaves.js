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
  get tunables() {
    return modes.veridelle;
  }

  // Starts as a blossom, then picks its own colour, kind and look.
  reset(initial = false) {
    super.reset(initial);
    const leafy = this.tunables.leafy;
    this.color = pickColor(veridelleColors);
    this.isFlower = Math.random() < leafy.flowerShare;
    this.isGreen = this.color.g > this.color.r;
    const look = this.isGreen ? leafy.leaf : leafy.blossom;
    this.alpha = randomIn(look.alpha);
    this.size = randomIn(look.size);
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

const veridelleDrifts = makeModePool('veridelle', VeridelleDrift);
