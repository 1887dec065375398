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
// One part per line, in quotes, for the build's reader; the line above each
// says what it provides.

'use strict';

const PAGE_PARTS = [
  // every tuning number, one frozen table per mode: modes, focusProfiles, pointerTunables
  'aruvel/tunables.js',
  // the scene's state and small helpers: state, W(), H(), random, TAU
  'aruvel/scene.js',
  // the canvas: ctx, its size and render scale (resize), its resting state, per-frame clearing
  'aruvel/canvas.js',
  // strength and calm motion: profile(), motion(), shouldDraw
  'aruvel/strength.js',
  // the pointer, its wind and push: pointer, updatePointer, applyPointerRepel
  'aruvel/pointer.js',
  // shapes drawn once and stamped, and soft glows: getSprite, drawSprite, drawSoftGlow
  'aruvel/sprites.js',
  // particle pools made once and recycled: makeModePool, modePools
  'aruvel/pools.js',
  // petals and flowers: AruvelDrift, petalColors
  'aruvel/blossoms.js',
  // blossoms with leaves: VeridelleDrift, veridelleColors
  'aruvel/leaves.js',
  // the night sky's sparkles, moving in every mode: Sparkle
  'aruvel/sparkles.js',
  // rising magic lights: MagicLight
  'aruvel/magic-lights.js',
  // rising four-rayed sparks: SparkLine
  'aruvel/sparks.js',
  // the night scene, sky, moon, vignette and trees: drawBackground, AruvelTree
  'aruvel/night.js',
  // which frames step the scene and which draw it, saving power or not: paceFrame, restartFramePacing
  'aruvel/pacing.js',
  // the frame loop and pausing: animate, setPaused
  'aruvel/frame.js',
  // the host's events: hostEventHandlers
  'aruvel/host-events.js',
  // start-up: reduced motion, window events, subscriptions, the first frame
  'aruvel/start.js',
];

for (const part of PAGE_PARTS) document.write(`<script src="${part}"></script>`);
