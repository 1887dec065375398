// Scene state, the page's canvas and the small helpers every part uses.

'use strict';

const canvas = document.getElementById('aruvel-canvas');
// Alpha on: undrawn pixels stay transparent, so the desktop shows through.
const ctx = canvas.getContext('2d', { alpha: true });

const state = {
  paused: false,
  showNight: false,
  mode: DEFAULT_MODE,
  focus: DEFAULT_FOCUS,
  calm: false, // the system asks for reduced motion: see each mode's `calm` tunables
  startTime: 0, // frame timestamp at scene time 0; 0 = no frame yet
  pausedAt: 0, // scene time reached when the last pause began
  animationFrame: 0,
  // The horizontal value is the wind of a centred pointer; the vertical one
  // blows a little harder downwards until the first pointer report arrives.
  windX: pointerTunables.wind.x,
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

// A draw from a tunables range [low, high].
function randomIn(range) {
  return random(range[0], range[1]);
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

// Puts the page's context back to its resting state after a drawing routine.
function restContext() {
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  restRenderTransform();
}

// The device pixels that a shape's edge at a CSS coordinate can touch: the
// coordinate at the render scale, widened by two whole pixels so that
// anti-aliased edges lie inside. The low side of a box rounds down, the high
// side up.
function deviceLow(css) {
  return Math.floor(css * renderScale) - 2;
}

function deviceHigh(css) {
  return Math.ceil(css * renderScale) + 2;
}

function pickColor(palette) {
  return palette[Math.floor(Math.random() * palette.length)];
}
