// The night scene: sky, moon glow, vignette and two blossom trees.

'use strict';

const SKY_STOPS = Object.freeze([
  Object.freeze([0, 'rgba(18, 7, 24, 0.84)']),
  Object.freeze([0.46, 'rgba(35, 14, 36, 0.74)']),
  Object.freeze([1, 'rgba(5, 5, 12, 0.88)']),
]);

const MOON_STOPS = Object.freeze([
  Object.freeze([0, 'rgba(255, 238, 225, 0.18)']),
  Object.freeze([0.28, 'rgba(255, 210, 222, 0.08)']),
  Object.freeze([1, 'rgba(255, 210, 222, 0)']),
]);

const VIGNETTE_STOPS = Object.freeze([
  Object.freeze([0, 'rgba(0, 0, 0, 0)']),
  Object.freeze([1, 'rgba(0, 0, 0, 0.32)']),
]);

function addStops(gradient, stops) {
  for (let i = 0; i < stops.length; i += 1) gradient.addColorStop(stops[i][0], stops[i][1]);
  return gradient;
}

const MOON_RADIUS = 170;

function drawSky(target, w, h) {
  target.fillStyle = addStops(target.createLinearGradient(0, 0, 0, h), SKY_STOPS);
  target.fillRect(0, 0, w, h);
}

// The moon swings 18 px to each side, once in about 78.5 s of scene time.
function moonX(w, time) {
  return 0.8 * w + Math.sin(time * 0.00008) * 18;
}

function moonY(h) {
  return 0.18 * h;
}

function drawVignette(target, w, h) {
  const cx = 0.5 * w;
  const cy = 0.52 * h;
  target.fillStyle = addStops(target.createRadialGradient(cx, cy, 0.12 * h, cx, cy, 0.82 * h), VIGNETTE_STOPS);
  target.fillRect(0, 0, w, h);
}

// Sky, moon glow, vignette, then the two trees. Of all this only the moon
// moves, so the rest is painted once per canvas size into `nightLayers` and
// copied; the moon's square is then repainted from the sky up. Every layer is
// painted by the same calls, in the same order and at the same scale as a
// direct drawing, so each pixel comes out the same.
function drawNightBackground(time) {
  const w = W();
  const h = H();
  const layers = currentNightLayers(w, h);
  markAllDrawn();
  const x = moonX(w, time);
  const y = moonY(h);
  // The device pixels that the moon's square touches, with a margin for its
  // anti-aliased edges.
  const left = Math.max(0, deviceLow(x - MOON_RADIUS));
  const top = Math.max(0, deviceLow(y - MOON_RADIUS));
  const right = Math.min(canvas.width, deviceHigh(x + MOON_RADIUS));
  const bottom = Math.min(canvas.height, deviceHigh(y + MOON_RADIUS));
  if (bottom > layers.treeTop) {
    // On a low window the trees reach up into the moon's square, and a stroke
    // cut by a clip is anti-aliased a little differently from a whole one:
    // paint everything directly instead.
    drawSky(ctx, w, h);
    drawSoftGlow(x, y, MOON_RADIUS, MOON_STOPS);
    drawVignette(ctx, w, h);
    for (let i = 0; i < trees.length; i += 1) trees[i].paint(ctx, w, h);
    return;
  }
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.drawImage(layers.backdrop, 0, 0);
  if (right > left && bottom > top) {
    const width = right - left;
    const height = bottom - top;
    ctx.clearRect(left, top, width, height);
    ctx.drawImage(layers.sky, left, top, width, height, left, top, width, height);
    restRenderTransform();
    // The moon's square lies inside the patch; the vignette covers all of it,
    // and a clip at whole pixels only keeps it from the rest of the canvas.
    drawSoftGlow(x, y, MOON_RADIUS, MOON_STOPS);
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.beginPath();
    ctx.rect(left, top, width, height);
    ctx.clip();
    restRenderTransform();
    drawVignette(ctx, w, h);
    ctx.restore();
  }
  restRenderTransform();
}

// With the night background on, paints everything that lies under the
// sparkles: sky, moon glow, vignette and the two trees.
function drawBackground(time) {
  if (state.showNight) drawNightBackground(time);
}

const TREE_BRANCHES = Object.freeze({ left: 11, right: 13 });
// Each tree stands `outside` CSS pixels beyond its side of the window and
// `below` beneath its bottom; its trunk, in the tree's own frame, curves
// from its foot towards `bend` and ends at `end`.
const TREE_FOOT = Object.freeze({ outside: 34, below: 12 });
const TREE_TRUNK = Object.freeze({ width: 10, bend: Object.freeze([14, -118]), end: Object.freeze([2, -246]) });
const TREE_BLOSSOMS = 76;

// A silhouetted tree in a bottom corner. Local x points from the window's
// edge into the window and negative y is up, so the right tree is simply the
// left one mirrored.
class AruvelTree {
  constructor(side) {
    this.side = side;
    this.branches = [];
    this.flowers = [];
    const branchCount = side === 'left' ? TREE_BRANCHES.left : TREE_BRANCHES.right;
    for (let i = 0; i < branchCount; i += 1) {
      const startY = -20 - Math.random() * 90;
      const length = random(80, 230);
      const angle = -Math.PI / 2 + random(-0.56, 0.56);
      const width = random(2, 5.2);
      const curve = random(-0.65, 0.65);
      this.branches.push({ startY, length, angle, width, curve });
    }
    for (let i = 0; i < TREE_BLOSSOMS; i += 1) {
      const x = random(-135, 135);
      const y = random(-286, -44);
      const size = random(7, 20);
      const color = pickColor(petalColors);
      const alpha = random(0.16, 0.38);
      const stops = [
        [0, rgba(color, alpha)],
        [0.72, rgba(color, alpha * 0.32)],
        [1, rgba(color, 0)],
      ];
      // The glow sits at a fixed place in the tree's own frame, so it is made
      // once, on the first paint, and kept.
      this.flowers.push({ x, y, size, color, alpha, stops, glow: null });
    }
  }

  // The highest local y that any stroke or blossom reaches (negative is up).
  reach() {
    let top = TREE_TRUNK.end[1] - TREE_TRUNK.width / 2; // the trunk's end and half its width
    for (let i = 0; i < this.branches.length; i += 1) {
      const b = this.branches[i];
      const endY = b.startY + Math.sin(b.angle) * b.length;
      top = Math.min(top, b.startY - b.width, b.startY - b.length * 0.5 - b.width, endY - b.width);
    }
    for (let i = 0; i < this.flowers.length; i += 1) top = Math.min(top, this.flowers[i].y - this.flowers[i].size);
    return top;
  }

  draw() {
    if (state.showNight) this.paint(ctx, W(), H());
  }

  // Paints the tree on `target` for a window of w x h CSS pixels.
  paint(target, w, h) {
    const isLeft = this.side === 'left';
    const footX = isLeft ? -TREE_FOOT.outside : w + TREE_FOOT.outside;
    const footY = h + TREE_FOOT.below;
    target.save();
    target.translate(footX, footY);
    target.scale(isLeft ? 1 : -1, 1);
    target.strokeStyle = 'rgba(30, 15, 24, 0.9)';
    target.lineCap = 'round';

    target.lineWidth = TREE_TRUNK.width;
    target.beginPath();
    target.moveTo(0, 0);
    target.quadraticCurveTo(TREE_TRUNK.bend[0], TREE_TRUNK.bend[1], TREE_TRUNK.end[0], TREE_TRUNK.end[1]);
    target.stroke();

    for (let i = 0; i < this.branches.length; i += 1) {
      const branch = this.branches[i];
      target.lineWidth = branch.width;
      target.beginPath();
      target.moveTo(0, branch.startY);
      target.quadraticCurveTo(
        branch.curve * 46,
        branch.startY - branch.length * 0.5,
        Math.cos(branch.angle) * branch.length + branch.curve * 62,
        branch.startY + Math.sin(branch.angle) * branch.length,
      );
      target.stroke();
    }

    for (let i = 0; i < this.flowers.length; i += 1) {
      const flower = this.flowers[i];
      if (flower.glow === null) flower.glow = makeSoftGlow(target, flower.x, flower.y, flower.size, flower.stops);
      fillSoftGlow(target, flower.glow, flower.x, flower.y, flower.size);
    }
    target.restore();
  }
}

// The still part of the night scene, painted once per canvas size and render
// scale: `sky` holds the sky alone (to repaint under the moon), `backdrop` the
// sky, vignette and trees. A layer is a canvas of the page canvas's pixel size
// at the same render scale, so a copy at the identity transform lands on the
// very pixels a direct drawing would have painted.
const nightLayers = {
  sky: null,
  backdrop: null,
  pixelWidth: 0,
  pixelHeight: 0,
  cssWidth: 0,
  cssHeight: 0,
  scale: 0,
  treeTop: 0, // the highest device row the trees can touch
};

function paintLayer(layer, paint) {
  layer.width = canvas.width; // also clears it and resets its state
  layer.height = canvas.height;
  const layerCtx = layer.getContext('2d', { alpha: true });
  restRenderTransform(layerCtx);
  paint(layerCtx);
}

function currentNightLayers(w, h) {
  const layers = nightLayers;
  if (
    layers.sky !== null &&
    layers.pixelWidth === canvas.width &&
    layers.pixelHeight === canvas.height &&
    layers.cssWidth === w &&
    layers.cssHeight === h &&
    layers.scale === renderScale
  ) {
    return layers;
  }
  if (layers.sky === null) {
    layers.sky = document.createElement('canvas');
    layers.backdrop = document.createElement('canvas');
  }
  paintLayer(layers.sky, (target) => drawSky(target, w, h));
  paintLayer(layers.backdrop, (target) => {
    drawSky(target, w, h);
    drawVignette(target, w, h);
    for (let i = 0; i < trees.length; i += 1) trees[i].paint(target, w, h);
  });
  let reach = 0;
  for (let i = 0; i < trees.length; i += 1) reach = Math.min(reach, trees[i].reach());
  layers.treeTop = deviceLow(h + TREE_FOOT.below + reach);
  layers.pixelWidth = canvas.width;
  layers.pixelHeight = canvas.height;
  layers.cssWidth = w;
  layers.cssHeight = h;
  layers.scale = renderScale;
  return layers;
}

const trees = [new AruvelTree('left'), new AruvelTree('right')];
