// Petalune overlay scene: petals, leaves, lights and sparks drifting over a
// transparent, click-through window. One classic script: its top-level names
// (state, pointer, the pools, the classes, ...) are shared with the host's
// end-to-end checks, which read them by evaluating JavaScript in the page.
//
// Every movement is a fixed step per displayed frame; scene time (pauses
// excluded) only sets the phase of sways, twinkles and the moon's swing.

'use strict';

// ---------------------------------------------------------------------------
// Scene state and helpers
// ---------------------------------------------------------------------------

const canvas = document.getElementById('aruvel-canvas');
// Alpha on: undrawn pixels stay transparent, so the desktop shows through.
const ctx = canvas.getContext('2d', { alpha: true });

const petalColors = Object.freeze([
  Object.freeze({ r: 255, g: 246, b: 248 }),
  Object.freeze({ r: 255, g: 230, b: 238 }),
  Object.freeze({ r: 255, g: 211, b: 226 }),
  Object.freeze({ r: 255, g: 190, b: 213 }),
  Object.freeze({ r: 248, g: 158, b: 190 }),
  Object.freeze({ r: 237, g: 128, b: 173 }),
]);

// Three pinks, then three greens (g above r marks a leaf colour).
const veridelleColors = Object.freeze([
  Object.freeze({ r: 232, g: 88, b: 122 }),
  Object.freeze({ r: 247, g: 135, b: 154 }),
  Object.freeze({ r: 255, g: 224, b: 230 }),
  Object.freeze({ r: 90, g: 158, b: 95 }),
  Object.freeze({ r: 61, g: 122, b: 65 }),
  Object.freeze({ r: 144, g: 198, b: 149 }),
]);

const state = {
  paused: false,
  showNight: false,
  mode: 'aruvel',
  focus: 'normal',
  calm: false, // the system asks for reduced motion: see calmMotion
  startTime: 0, // frame timestamp at scene time 0; 0 = no frame yet
  pausedAt: 0, // scene time reached when the last pause began
  animationFrame: 0,
  // The horizontal value is the wind of a centred pointer; the vertical one
  // blows a little harder downwards until the first pointer report arrives.
  windX: 0.55,
  windY: 0.35,
};

// The window's size in CSS pixels, read afresh: it changes with the display.
function W() {
  return window.innerWidth;
}

function H() {
  return window.innerHeight;
}

function random(min, max) {
  return min + Math.random() * (max - min);
}

// Rendering above 1.5 device pixels per CSS pixel costs far more fill than
// it gains in sharpness for soft shapes like these.
const MAX_RENDER_DPR = 1.5;

const TAU = Math.PI * 2;

// Between drawing routines the page's context rests at the render scale that
// resize() set, alpha 1 and source-over. The routines that change transform,
// alpha or composite operation on every frame put them back to this resting
// state by setting them, which draws the same as a save/restore pair and costs
// far less: Chromium copies its whole drawing state on every realised save.
let renderScale = 1;

function restRenderTransform(target = ctx) {
  target.setTransform(renderScale, 0, 0, renderScale, 0, 0);
}

// Clearing: particles cover a small part of the window, so a frame clears
// only the device-pixel boxes that the last frame drew into; everything else
// is still transparent from the clear before. A frame that drew something
// unknown (the night sky covers everything) or a canvas that does not match
// the window is cleared whole. Every box is widened by whole pixels beyond the
// shape, so anti-aliased edges are inside it, and cleared at the identity
// transform, which empties exactly its pixels.
const MAX_DRAWN_BOXES = 1024;
const drawnBoxes = new Float64Array(MAX_DRAWN_BOXES * 4);
let drawnBoxCount = 0;
let drawnUnknown = true; // the canvas may hold anything: clear all of it
// The canvas's size in device pixels, as resize() last set it.
let canvasPixelWidth = 0;
let canvasPixelHeight = 0;

function markAllDrawn() {
  drawnUnknown = true;
}

// Whether anything within `reach` CSS pixels of (x, y) can land on the canvas;
// when it can, its box is noted for the next clear. A shape wholly outside
// the canvas would change no pixel, so the caller skips it: newly spawned
// particles wait beyond the edges for many frames.
function claimDrawArea(x, y, reach) {
  const left = Math.floor((x - reach) * renderScale) - 2;
  const top = Math.floor((y - reach) * renderScale) - 2;
  const right = Math.ceil((x + reach) * renderScale) + 2;
  const bottom = Math.ceil((y + reach) * renderScale) + 2;
  // Also false for a position that is not a number.
  if (!(right > 0 && bottom > 0 && left < canvasPixelWidth && top < canvasPixelHeight)) return false;
  if (drawnBoxCount === MAX_DRAWN_BOXES) {
    drawnUnknown = true;
    return true;
  }
  const at = drawnBoxCount * 4;
  drawnBoxes[at] = Math.max(0, left);
  drawnBoxes[at + 1] = Math.max(0, top);
  drawnBoxes[at + 2] = Math.min(canvasPixelWidth, right);
  drawnBoxes[at + 3] = Math.min(canvasPixelHeight, bottom);
  drawnBoxCount += 1;
  return true;
}

// The same pixels as clearRect(0, 0, W(), H()) at the render scale.
function clearCanvas() {
  const w = W();
  const h = H();
  const fitted = canvas.width === Math.floor(w * renderScale) && canvas.height === Math.floor(h * renderScale);
  if (drawnUnknown || !fitted) {
    ctx.clearRect(0, 0, w, h);
  } else if (drawnBoxCount > 0) {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    for (let i = 0; i < drawnBoxCount * 4; i += 4) {
      const left = drawnBoxes[i];
      const top = drawnBoxes[i + 1];
      const right = drawnBoxes[i + 2];
      const bottom = drawnBoxes[i + 3];
      if (right > left && bottom > top) ctx.clearRect(left, top, right - left, bottom - top);
    }
    restRenderTransform();
  }
  drawnBoxCount = 0;
  drawnUnknown = false;
}

function pickColor(palette) {
  return palette[Math.floor(Math.random() * palette.length)];
}

// ---------------------------------------------------------------------------
// Pointer, wind and strength
// ---------------------------------------------------------------------------

// Beyond this margin around the window the pointer pushes nothing.
const POINTER_MARGIN = 80;

const pointer = {
  x: W() / 2,
  y: H() / 2,
  prevX: W() / 2,
  prevY: H() / 2,
  vx: 0,
  vy: 0,
  active: false,
};

const focusProfiles = Object.freeze({
  quiet: Object.freeze({ count: 0.48, alpha: 0.58, repel: 0.56, size: 0.82, speed: 0.78 }),
  normal: Object.freeze({ count: 1, alpha: 1, repel: 1, size: 1, speed: 1 }),
  play: Object.freeze({ count: 1.58, alpha: 1.18, repel: 1.36, size: 1.12, speed: 1.18 }),
});

// Calm motion, for users whose system asks for reduced motion
// (prefers-reduced-motion: reduce). Per mode, on top of the chosen strength:
// `count` caps the share of the pool that shows (the quiet strength's share),
// `speed` scales every step, `spin` the turning of blossoms, leaves and
// sparks, `tempo` the sways, twinkles and wobbles (and the moon's swing),
// `wind` how far the pointer steers the wind, and `carry` how much of the
// pointer's own movement a pushed particle catches: none, so a flick of the
// mouse sends no gust. The push away from the pointer keeps its force.
const calmMotion = Object.freeze({
  aruvel: Object.freeze({ count: 0.48, speed: 0.5, spin: 0.35, tempo: 0.5, wind: 0.3, carry: 0 }),
  veridelle: Object.freeze({ count: 0.48, speed: 0.5, spin: 0.35, tempo: 0.5, wind: 0.3, carry: 0 }),
  // Lights only wobble; their angle follows the tempo.
  magic: Object.freeze({ count: 0.48, speed: 0.55, spin: 1, tempo: 0.4, wind: 0.3, carry: 0 }),
  spark: Object.freeze({ count: 0.48, speed: 0.55, spin: 0.3, tempo: 0.4, wind: 0.3, carry: 0 }),
});

// Motion as the strength alone sets it. Every factor is 1, and a product
// with 1 is exact, so the full-motion scene is drawn to the same pixels as
// without these factors.
const FULL_MOTION = Object.freeze({ spin: 1, tempo: 1, wind: 1, carry: 1 });

function ownEntry(table, key, fallback) {
  // Own keys only, so a name such as "toString" cannot reach Object's members.
  return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : table[fallback];
}

// The calm profiles: each strength with its mode's calm count and speed,
// made once so that profile() stays a lookup.
const calmProfiles = Object.freeze(
  Object.fromEntries(
    Object.entries(calmMotion).map(([mode, calm]) => [
      mode,
      Object.freeze(
        Object.fromEntries(
          Object.entries(focusProfiles).map(([focus, p]) => [
            focus,
            Object.freeze({ ...p, count: Math.min(p.count, calm.count), speed: p.speed * calm.speed }),
          ]),
        ),
      ),
    ]),
  ),
);

function profile() {
  if (state.calm) return ownEntry(ownEntry(calmProfiles, state.mode, 'aruvel'), state.focus, 'normal');
  return ownEntry(focusProfiles, state.focus, 'normal');
}

function motion() {
  return state.calm ? ownEntry(calmMotion, state.mode, 'aruvel') : FULL_MOTION;
}

// Lets through the lowest indices of a pool, always the same particles.
function shouldDraw(fraction) {
  return fraction < profile().count;
}

function updatePointer(x, y) {
  if (!Number.isFinite(x) || !Number.isFinite(y)) return;
  pointer.prevX = pointer.x;
  pointer.prevY = pointer.y;
  pointer.x = x;
  pointer.y = y;
  pointer.vx = pointer.x - pointer.prevX;
  pointer.vy = pointer.y - pointer.prevY;
  const w = W();
  const h = H();
  pointer.active =
    x >= -POINTER_MARGIN && x <= w + POINTER_MARGIN && y >= -POINTER_MARGIN && y <= h + POINTER_MARGIN;
  // The host reports the pointer anywhere on the desktop, so these are not
  // clamped: far outside the window the wind keeps growing with the distance.
  const nx = (x / Math.max(1, w) - 0.5) * 2;
  const ny = (y / Math.max(1, h) - 0.5) * 2;
  const steer = motion().wind;
  state.windX = 0.55 + nx * 1.7 * steer;
  state.windY = 0.32 - ny * 0.95 * steer;
}

function applyPointerRepel(particle, radius, strength) {
  if (!pointer.active) return;
  const dx = particle.x - pointer.x;
  const dy = particle.y - pointer.y;
  const d2 = dx * dx + dy * dy;
  // Compare squares first: nearly every particle is out of reach.
  if (d2 > radius * radius || d2 < 0.01) return;
  const d = Math.sqrt(d2);
  const falloff = 1 - d / radius;
  const force = falloff * falloff * strength * profile().repel;
  const ux = dx / d;
  const uy = dy / d;
  const carry = 0.035 * motion().carry;
  particle.vx += ux * force + pointer.vx * carry;
  particle.vy += uy * force + pointer.vy * carry;
  particle.spin += force * 0.012 * (ux >= 0 ? 1 : -1);
}

// ---------------------------------------------------------------------------
// Sprites: each blossom and leaf shape is drawn once per colour, then stamped
// ---------------------------------------------------------------------------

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
  ctx.globalAlpha = 1;
  restRenderTransform();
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

// ---------------------------------------------------------------------------
// Blossoms and leaves
// ---------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------
// Lights, sparks and sparkles
// ---------------------------------------------------------------------------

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

const SPARKLE_STOPS = Object.freeze([
  Object.freeze([0, 'rgba(255, 244, 248, 0.64)']),
  Object.freeze([1, 'rgba(255, 244, 248, 0)']),
]);

class Sparkle {
  constructor(initial = false) {
    this.alpha = 0; // set by every update
    this.reset(initial);
  }

  reset(initial = false) {
    const w = W();
    const h = H();
    this.x = random(0, w);
    this.y = initial ? random(0, h) : random(0.2 * h, h + 80);
    this.size = random(0.7, 2.4);
    this.phase = random(0, TAU);
    this.driftX = random(-0.12, 0.25);
    this.driftY = random(-0.32, -0.06);
    this.maxAlpha = random(0.1, 0.38);
  }

  update(time) {
    this.x += this.driftX + state.windX * 0.03;
    this.y += this.driftY;
    this.alpha = ((Math.sin(time * 0.002 + this.phase) + 1) / 2) * this.maxAlpha;
    if (this.y < -20 || this.x < -20 || this.x > W() + 20) this.reset(false);
  }

  draw() {
    if (!state.showNight || this.alpha <= 0.02) return;
    if (!claimDrawArea(this.x, this.y, this.size * 3.4 * Math.SQRT2)) return;
    ctx.globalAlpha = this.alpha;
    drawSoftGlow(this.x, this.y, this.size * 3.4, SPARKLE_STOPS);
    ctx.globalAlpha = 1;
  }
}

// ---------------------------------------------------------------------------
// Night scene
// ---------------------------------------------------------------------------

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
  const left = Math.max(0, Math.floor((x - MOON_RADIUS) * renderScale) - 2);
  const top = Math.max(0, Math.floor((y - MOON_RADIUS) * renderScale) - 2);
  const right = Math.min(canvas.width, Math.ceil((x + MOON_RADIUS) * renderScale) + 2);
  const bottom = Math.min(canvas.height, Math.ceil((y + MOON_RADIUS) * renderScale) + 2);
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

// Clears the canvas; with the night background on, paints everything that
// lies under the sparkles: sky, moon glow, vignette and the two trees.
function drawBackground(time) {
  clearCanvas();
  if (state.showNight) drawNightBackground(time);
}

const TREE_BRANCHES = Object.freeze({ left: 11, right: 13 });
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
    let top = -246 - 5; // the trunk's end and half its width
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
    const footX = isLeft ? -34 : w + 34;
    const footY = h + 12;
    target.save();
    target.translate(footX, footY);
    target.scale(isLeft ? 1 : -1, 1);
    target.strokeStyle = 'rgba(30, 15, 24, 0.9)';
    target.lineCap = 'round';

    target.lineWidth = 10;
    target.beginPath();
    target.moveTo(0, 0);
    target.quadraticCurveTo(14, -118, 2, -246);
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
  layers.treeTop = Math.floor((h + 12 + reach) * renderScale) - 2;
  layers.pixelWidth = canvas.width;
  layers.pixelHeight = canvas.height;
  layers.cssWidth = w;
  layers.cssHeight = h;
  layers.scale = renderScale;
  return layers;
}

// ---------------------------------------------------------------------------
// Pools: made once, every particle scattered over the window, recycled in place
// ---------------------------------------------------------------------------

function makePool(count, make) {
  const pool = new Array(count);
  for (let i = 0; i < count; i += 1) pool[i] = make();
  return pool;
}

const aruvelDrifts = makePool(122, () => new AruvelDrift(true));
const veridelleDrifts = makePool(124, () => new VeridelleDrift(true));
const sparkles = makePool(58, () => new Sparkle(true));
const magicLights = makePool(180, () => new MagicLight(true));
const sparkLines = makePool(108, () => new SparkLine(true));
const trees = [new AruvelTree('left'), new AruvelTree('right')];

// ---------------------------------------------------------------------------
// Frame loop, host events and start-up
// ---------------------------------------------------------------------------

function resize() {
  // A missing or zero ratio reads as 1.
  const ratio = window.devicePixelRatio || 1;
  const dpr = Math.min(MAX_RENDER_DPR, Math.max(1, ratio));
  const w = W();
  const h = H();
  canvas.width = Math.floor(w * dpr);
  canvas.height = Math.floor(h * dpr);
  canvasPixelWidth = canvas.width;
  canvasPixelHeight = canvas.height;
  canvas.style.width = `${w}px`;
  canvas.style.height = `${h}px`;
  // From here on every drawing call works in CSS pixels.
  renderScale = dpr;
  markAllDrawn();
  restRenderTransform();
}

function activePool() {
  switch (state.mode) {
    case 'magic':
      return magicLights;
    case 'spark':
      return sparkLines;
    case 'veridelle':
      return veridelleDrifts;
    default:
      return aruvelDrifts;
  }
}

function animate(timestamp) {
  if (state.startTime === 0) state.startTime = timestamp;
  if (state.paused) {
    ctx.clearRect(0, 0, W(), H());
    return;
  }
  // Scene time runs slower in calm motion: it only sets the phase of sways,
  // twinkles and the moon's swing.
  const time = (timestamp - state.startTime) * motion().tempo;

  // With the night sky on, the background holds the trees too.
  drawBackground(time);
  // Sparkles move in every mode, so the night sky shows them where their
  // motion has brought them whenever it is switched on.
  for (let i = 0; i < sparkles.length; i += 1) {
    sparkles[i].update(time);
    sparkles[i].draw();
  }

  // Lights and sparks take the time for their twinkle; blossoms ignore it.
  const pool = activePool();
  const n = pool.length;
  for (let i = 0; i < n; i += 1) {
    if (!shouldDraw(i / n)) continue;
    pool[i].update(time);
    pool[i].draw(time);
  }

  state.animationFrame = requestAnimationFrame(animate);
}

function setPaused(paused) {
  const next = Boolean(paused);
  if (next === state.paused) return;
  state.paused = next;
  const now = performance.now();
  if (next) {
    state.pausedAt = now - state.startTime;
    cancelAnimationFrame(state.animationFrame);
    ctx.clearRect(0, 0, W(), H());
  } else {
    // Scene time goes on from where the pause stopped it.
    state.startTime = now - state.pausedAt;
    state.animationFrame = requestAnimationFrame(animate);
  }
}

const MODES = Object.freeze(['magic', 'spark', 'veridelle']);
const FOCUSES = Object.freeze(['quiet', 'normal', 'play']);

// A coordinate is a number, or a text that is wholly a number; anything else
// (a blank text, null, a boolean) is not a position and is ignored.
function toCoordinate(value) {
  if (typeof value === 'number') return value;
  if (typeof value === 'string' && value.trim() !== '') return Number(value);
  return NaN;
}

function payloadOf(message) {
  return message === null || message === undefined ? undefined : message.payload;
}

const hostEventHandlers = Object.freeze([
  ['aruvel-paused-changed', (message) => setPaused(Boolean(payloadOf(message)))],
  [
    'aruvel-night-changed',
    (message) => {
      state.showNight = Boolean(payloadOf(message));
    },
  ],
  [
    'aruvel-mode-changed',
    (message) => {
      const mode = payloadOf(message);
      state.mode = MODES.includes(mode) ? mode : 'aruvel';
    },
  ],
  [
    'aruvel-focus-changed',
    (message) => {
      const focus = payloadOf(message);
      state.focus = FOCUSES.includes(focus) ? focus : 'normal';
    },
  ],
  [
    'aruvel-cursor-moved',
    (message) => {
      const payload = payloadOf(message);
      const position = Array.isArray(payload) ? payload : [];
      updatePointer(toCoordinate(position[0]), toCoordinate(position[1]));
    },
  ],
]);

// Subscribes one event after another, in a fixed order; a failure leaves the
// subscriptions made so far in force and the scene running as it is.
async function setupHostEvents() {
  try {
    const shell = globalThis.petaluneShell;
    const events = shell && shell.event ? shell.event : await import('/shell/event.js');
    for (const [name, handler] of hostEventHandlers) {
      await events.listen(name, handler);
    }
  } catch (error) {
    console.warn('Petalune: the shell event interface is unavailable in this context', error);
  }
}

// The system's reduced-motion wish, now and whenever it changes.
const reducedMotion =
  typeof window.matchMedia === 'function' ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
if (reducedMotion !== null) {
  state.calm = reducedMotion.matches;
  reducedMotion.addEventListener('change', (event) => {
    state.calm = event.matches;
  });
}

window.addEventListener('mousemove', (event) => updatePointer(event.clientX, event.clientY));
window.addEventListener('resize', resize);
resize();
setupHostEvents();
state.animationFrame = requestAnimationFrame(animate);
