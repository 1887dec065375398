// Clearing only what the last frame drew.

'use strict';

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
