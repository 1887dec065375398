// Scene state and the small helpers every part uses.

'use strict';

const state = {
  paused: false,
  showNight: false,
  mode: DEFAULT_MODE,
  focus: DEFAULT_FOCUS,
  calm: false, // the system asks for reduced motion: see each mode's `calm` tunables
  savingPower: false, // the host asks for half the frames: on battery, or a power-saving profile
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

const TAU = Math.PI * 2;

function pickColor(palette) {
  return palette[Math.floor(Math.random() * palette.length)];
}
