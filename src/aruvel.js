// Petalune overlay scene: petals, leaves, lights and sparks drifting over a
// transparent, click-through window. Every movement is a fixed step per
// displayed frame; scene time (pauses excluded) only sets the phase of sways,
// twinkles and the moon's swing.
//
// The scene is written in the parts listed below, in the order they run. The
// program serves them joined, in this order, as one classic script named
// aruvel.js (the build reads this list; so do the tests and benchmarks,
// through scripts/page-parts.js). Opened from disk, this file stands in for
// that script: it writes one classic script tag per part, which the browser
// runs in order, after this one, sharing one global scope, exactly as the
// joined script does. Top-level names (state, pointer, the pools, the
// classes, ...) are read by the host's end-to-end checks.
//
// One part per line, in quotes, for the build's reader.

'use strict';

const PAGE_PARTS = [
  'aruvel/tunables.js',
  'aruvel/scene.js',
  'aruvel/clearing.js',
  'aruvel/strength.js',
  'aruvel/pointer.js',
  'aruvel/sprites.js',
  'aruvel/pools.js',
  'aruvel/blossoms.js',
  'aruvel/leaves.js',
  'aruvel/sparkles.js',
  'aruvel/magic-lights.js',
  'aruvel/sparks.js',
  'aruvel/night.js',
  'aruvel/frame.js',
  'aruvel/host-events.js',
  'aruvel/start.js',
];

for (const part of PAGE_PARTS) document.write(`<script src="${part}"></script>`);
