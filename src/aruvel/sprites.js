// Sprites: each blossom and leaf shape is drawn once per colour, then stamped;
// and the soft glows of lights, sparkles and the moon.

'use strict';

// Petals, flowers and leaves are all stamped relative to the petal sprite's
// petal size, so a flower's petals come out at two thirds of a lone petal.
const SPRITE_REFERENCE_SIZE = 42;

const spriteAssets = {
  petal: new Map(),
  flower: new Map(),
  leaf: new Map(),
};

function rgba(color, alpha) {
  return `rgba(${color.r}, ${color.g}, ${color.b}, ${alpha})`;
}

function colorKey(color) {
  return `${color.r}-${color.g}-${color.b}`;
}

function createSpriteCanvas(size) {
  const sprite = document.createElement('canvas');
  sprite.width = size;
  sprite.height = size;
  return sprite;
}

function drawPetalShape(targetCtx, size, color) {
  const w = 0.48 * size;
  const h = 0.9 * size;
  targetCtx.save();
  targetCtx.shadowColor = rgba(color, 0.28);
  targetCtx.shadowBlur = 0.18 * size;
  targetCtx.shadowOffsetX = 0;
  targetCtx.shadowOffsetY = 0;

  targetCtx.beginPath();
  targetCtx.moveTo(-0.14 * w, -0.52 * h);
  targetCtx.bezierCurveTo(-0.72 * w, -0.46 * h, -1.02 * w, -0.04 * h, -0.78 * w, 0.24 * h);
  targetCtx.bezierCurveTo(-0.5 * w, 0.58 * h, -0.08 * w, 0.62 * h, 0, 0.54 * h);
  targetCtx.bezierCurveTo(0.08 * w, 0.62 * h, 0.5 * w, 0.58 * h, 0.78 * w, 0.24 * h);
  targetCtx.bezierCurveTo(1.02 * w, -0.04 * h, 0.72 * w, -0.46 * h, 0.14 * w, -0.52 * h);
  // The notch in the tip.
  targetCtx.quadraticCurveTo(0, -0.36 * h, -0.14 * w, -0.52 * h);
  targetCtx.closePath();

  const shade = {
    r: Math.max(0, color.r - 38),
    g: Math.max(0, color.g - 56),
    b: Math.max(0, color.b - 42),
  };
  const fill = targetCtx.createRadialGradient(0, 0.2 * h, 0, 0, 0, 0.72 * size);
  fill.addColorStop(0, 'rgba(255, 255, 255, 0.96)');
  fill.addColorStop(0.34, rgba(color, 0.9));
  fill.addColorStop(1, rgba(shade, 0.7));
  targetCtx.fillStyle = fill;
  targetCtx.fill();

  // Only the body casts the soft shadow; the veins sit on it crisply.
  targetCtx.shadowBlur = 0;
  const veinWidth = Math.max(0.45, 0.025 * size);

  targetCtx.globalAlpha = 0.42;
  targetCtx.strokeStyle = 'rgba(255, 255, 255, 0.76)';
  targetCtx.lineWidth = veinWidth;
  targetCtx.beginPath();
  targetCtx.moveTo(0, 0.46 * h);
  targetCtx.quadraticCurveTo(-0.1 * w, 0, -0.04 * w, -0.28 * h);
  targetCtx.stroke();

  targetCtx.globalAlpha = 0.28;
  targetCtx.strokeStyle = 'rgba(197, 77, 130, 0.55)';
  targetCtx.lineWidth = veinWidth;
  targetCtx.beginPath();
  targetCtx.moveTo(-0.28 * w, 0.36 * h);
  targetCtx.quadraticCurveTo(-0.38 * w, 0, -0.36 * w, -0.2 * h);
  targetCtx.moveTo(0.28 * w, 0.36 * h);
  targetCtx.quadraticCurveTo(0.38 * w, 0, 0.36 * w, -0.2 * h);
  targetCtx.stroke();

  targetCtx.restore();
}

function makePetalSprite(color) {
  const sprite = createSpriteCanvas(96);
  const spriteCtx = sprite.getContext('2d');
  spriteCtx.save();
  spriteCtx.translate(48, 48);
  drawPetalShape(spriteCtx, SPRITE_REFERENCE_SIZE, color);
  spriteCtx.restore();
  return sprite;
}

function makeFlowerSprite(color) {
  const sprite = createSpriteCanvas(104);
  const spriteCtx = sprite.getContext('2d');
  spriteCtx.save();
  spriteCtx.translate(52, 52);
  for (let i = 0; i < 5; i += 1) {
    spriteCtx.save();
    spriteCtx.rotate((TAU * i) / 5);
    // Base of each petal at the centre, notched tip outwards.
    spriteCtx.translate(0, -14);
    drawPetalShape(spriteCtx, 28, color);
    spriteCtx.restore();
  }
  const core = spriteCtx.createRadialGradient(0, 0, 0, 0, 0, 8);
  core.addColorStop(0, 'rgba(224, 91, 137, 0.58)');
  core.addColorStop(1, 'rgba(224, 91, 137, 0)');
  spriteCtx.fillStyle = core;
  spriteCtx.fillRect(-8, -8, 16, 16);
  spriteCtx.restore();
  return sprite;
}

function makeLeafSprite(color) {
  const sprite = createSpriteCanvas(72);
  const spriteCtx = sprite.getContext('2d');
  spriteCtx.save();
  spriteCtx.translate(36, 36);
  spriteCtx.fillStyle = rgba(color, 0.58);
  spriteCtx.beginPath();
  spriteCtx.ellipse(0, 0, 11, 25, 0, 0, TAU);
  spriteCtx.fill();
  spriteCtx.globalAlpha = 0.34;
  spriteCtx.strokeStyle = 'rgba(245, 255, 236, 0.42)';
  spriteCtx.lineWidth = 1.1;
  spriteCtx.beginPath();
  spriteCtx.moveTo(0, -18);
  spriteCtx.lineTo(0, 18);
  spriteCtx.stroke();
  spriteCtx.restore();
  return sprite;
}

const spriteMakers = Object.freeze({
  petal: makePetalSprite,
  flower: makeFlowerSprite,
  leaf: makeLeafSprite,
});

// Sprites are keyed by channel values, so equal colours share one image; the
// palettes bound the cache to 21 sprites, and nothing is ever drawn twice.
function getSprite(kind, color) {
  const sprites = spriteAssets[kind];
  const key = colorKey(color);
  let sprite = sprites.get(key);
  if (sprite === undefined) {
    sprite = spriteMakers[kind](color);
    sprites.set(key, sprite);
  }
  return sprite;
}

function drawSprite(sprite, x, y, size, rotation, alpha, flip = 1) {
  const scale = size / SPRITE_REFERENCE_SIZE;
  // Turned any way, the square sprite stays within its half diagonal.
  const width = sprite.width;
  if (!claimDrawArea(x, y, width * scale * Math.SQRT1_2)) return;
  ctx.translate(x, y);
  ctx.rotate(rotation);
  ctx.scale(scale * flip, scale);
  ctx.globalAlpha = alpha;
  ctx.drawImage(sprite, -width / 2, -sprite.height / 2);
  restContext();
}

function makeSoftGlow(target, x, y, radius, stops) {
  const glow = target.createRadialGradient(x, y, 0, x, y, radius);
  for (let i = 0; i < stops.length; i += 1) {
    glow.addColorStop(stops[i][0], stops[i][1]);
  }
  return glow;
}

// Fills the square around a glow's circle with a glow made for the same
// centre and radius; a glow that is kept and filled again draws exactly what
// a freshly made one would.
function fillSoftGlow(target, glow, x, y, radius) {
  target.fillStyle = glow;
  target.fillRect(x - radius, y - radius, radius * 2, radius * 2);
}

// Draws under the caller's alpha, composite operation and transform; the
// callers end their stops transparent, so only the disc of the square shows.
function drawSoftGlow(x, y, radius, stops) {
  fillSoftGlow(ctx, makeSoftGlow(ctx, x, y, radius, stops), x, y, radius);
}
