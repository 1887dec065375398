// The page's canvas: its size and render scale, fitted to the window, the
// context's resting state, and clearing only what the last frame drew.

'use strict';

const canvas = document.getElementById('aruvel-canvas');
// Alpha on: undrawn pixels stay transparent, so the desktop shows through.
const ctx = canvas.getContext('2d', { alpha: true });

// Rendering above 1.5 device pixels per CSS pixel costs far more fill than
// it gains in sharpness for soft shapes like these.
const MAX_RENDER_DPR = 1.5;

// Between drawing routines the page's context rests at the render scale that
// resize() set, alpha 1 and source-over. The routines that change transform,
// alpha or composite operation on every frame put them back to this resting
// state by setting them, which draws the same as a save/restore pair and costs
// far less: Chromium copies its whole drawing state on every realised save.
let renderScale = 1;
// The canvas's size in device pixels, as resize() last set it.
let canvasPixelWidth = 0;
let canvasPixelHeight = 0;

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

function markAllDrawn() {
  drawnUnknown = true;
}

// Whether anything within `reach` CSS pixels of (x, y) can land on the canvas;
// when it can, its box is noted for the next clear. A shape wholly outside
// the canvas would change no pixel, so the caller skips it: newly spawned
// particles wait beyond the edges for many frames.
function claimDrawArea(x, y, reach) {
  const left = deviceLow(x - reach);
  const top = deviceLow(y - reach);
  const right = deviceHigh(x + reach);
  const bottom = deviceHigh(y + reach);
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

// The same pixels as clearRect(0, 0, W(), H()) at the render scale; the
// frame loop calls it at the start of every frame.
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
