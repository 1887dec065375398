// Every tuning number of the scene, in one place: the modes (one table each,
// its keys the modes the page knows), the strengths, calm motion, the
// sparkles and the pointer's wind and push. Ranges are [low, high] for
// random(low, high). Positions across the window are fractions of its width
// or height; `respawnY` and the `exit` bounds are CSS pixels beyond an edge.

'use strict';

function deepFreeze(table) {
  for (const value of Object.values(table)) {
    if (typeof value === 'object' && value !== null) deepFreeze(value);
  }
  return Object.freeze(table);
}

// The strengths: `count` is the share of each pool that shows, `alpha`,
// `size` and `speed` scale every particle's look and step, `repel` the
// pointer's push.
const focusProfiles = deepFreeze({
  quiet: { count: 0.48, alpha: 0.58, repel: 0.56, size: 0.82, speed: 0.78 },
  normal: { count: 1, alpha: 1, repel: 1, size: 1, speed: 1 },
  play: { count: 1.58, alpha: 1.18, repel: 1.36, size: 1.12, speed: 1.18 },
});

const DEFAULT_FOCUS = 'normal';

// Each mode's `calm` entry is its calm motion, for users whose system asks
// for reduced motion (prefers-reduced-motion: reduce), on top of the chosen
// strength: `count` caps the share of the pool that shows (the quiet
// strength's share), `speed` scales every step, `spin` the turning of
// blossoms, leaves and sparks, `tempo` the sways, twinkles and wobbles (and
// the moon's swing), `wind` how far the pointer steers the wind, and `carry`
// how much of the pointer's own movement a pushed particle catches: none, so
// a flick of the mouse sends no gust. The push away from the pointer keeps
// its force.
const BLOSSOM_CALM = { count: 0.48, speed: 0.5, spin: 0.35, tempo: 0.5, wind: 0.3, carry: 0 };

// Petals and flowers fall from above the window, swaying on an orbit.
const BLOSSOM_TUNABLES = {
  count: 122,
  x: [-0.12, 1.08],
  y: [-0.2, 1.05], // the first scatter
  respawnY: [-120, -20], // above the top
  size: [7, 18],
  orbit: [6, 34],
  orbitSpeed: [0.001, 0.003],
  vx: [-0.12, 0.16],
  vy: [0.14, 0.72],
  spin: [-0.012, 0.012],
  alpha: [0.36, 0.78],
  flowerShare: 0.34,
  // Per frame: sway x orbit, bob (a cosine at bobRate x orbitSpeed), wind;
  // the turn also follows the sideways speed.
  step: { sway: 0.018, bob: 0.18, bobRate: 0.82, windX: 0.28, windY: 0.2, spinFromVx: 0.01 },
  // Recycled past these; no bound at the top, where respawns start.
  exit: { bottom: 80, left: 120, right: 140 },
  repel: { petal: { radius: 118, strength: 6.2 }, flower: { radius: 104, strength: 4.8 } },
  // A flower is stamped larger and fainter than a petal.
  flowerLook: { size: 1.22, alpha: 0.74 },
  calm: BLOSSOM_CALM,
};

const modes = Object.freeze({
  aruvel: deepFreeze({ ...BLOSSOM_TUNABLES }),
  // Blossoms and leaves: each starts as a blossom (every draw above, so the
  // random sequence is the blossoms'), then picks its colour again, and
  // with it whether it is a leaf, and a look of its kind. A leaf keeps its
  // flower flag, which only picks the gentler push.
  veridelle: deepFreeze({
    ...BLOSSOM_TUNABLES,
    count: 124,
    leafy: {
      flowerShare: 0.22,
      blossom: { alpha: [0.28, 0.68], size: [6, 16] },
      leaf: { alpha: [0.26, 0.58], size: [5, 13] },
    },
  }),
  // Lights rise from below the window.
  magic: deepFreeze({
    count: 180,
    x: [-0.1, 1.1],
    y: [0, 1],
    respawnY: [20, 180], // below the bottom
    size: [2.2, 8],
    orbit: [8, 42],
    orbitSpeed: [0.0012, 0.0038],
    vx: [-0.2, 0.2],
    vy: [-0.9, -0.28],
    spin: [-0.02, 0.02], // the light's starting angle
    alpha: [0.22, 0.58],
    hue: [292, 334],
    // The angle wobbles at wobbleRate by up to `wobble` a frame.
    step: { sway: 0.018, bob: 0.18, bobRate: 0.8, windX: 0.08, windY: 0.04, wobbleRate: 0.0007, wobble: 0.0009 },
    exit: { top: 80, left: 140, right: 140 },
    repel: { radius: 122, strength: 5.2 },
    // Lights only wobble; their angle follows the tempo.
    calm: { count: 0.48, speed: 0.55, spin: 1, tempo: 0.4, wind: 0.3, carry: 0 },
  }),
  // Four-rayed sparks rise from below the window.
  spark: deepFreeze({
    count: 108,
    x: [-0.08, 1.08],
    y: [0, 1],
    respawnY: [40, 180], // below the bottom
    length: [14, 58],
    size: [1.4, 3.8],
    vx: [-0.32, 0.34],
    vy: [-1.15, -0.32],
    spin: [-0.018, 0.018],
    alpha: [0.34, 0.82],
    hue: [292, 344],
    step: { windX: 0.12, windY: 0.05, sway: 0.18, swayRate: 0.001 },
    exit: { top: 90, left: 140, right: 140 },
    repel: { radius: 126, strength: 6.5 },
    calm: { count: 0.48, speed: 0.55, spin: 0.3, tempo: 0.4, wind: 0.3, carry: 0 },
  }),
});

const DEFAULT_MODE = 'aruvel';

// Sparkles of the night sky, in every mode; strengths and calm motion leave
// them alone.
const sparkleTunables = deepFreeze({
  count: 58,
  x: [0, 1],
  y: [0, 1],
  respawnY: [0.2, 1], // of the height, plus respawnBelow at the bottom
  respawnBelow: 80,
  size: [0.7, 2.4],
  driftX: [-0.12, 0.25],
  driftY: [-0.32, -0.06],
  maxAlpha: [0.1, 0.38],
  step: { windX: 0.03, fadeRate: 0.002 },
  exit: { top: 20, left: 20, right: 20 },
});

// The wind a pointer steers: `x` + nx x steerX and `y` - ny x steerY, where
// nx and ny run from -1 to 1 across the window. A pushed particle catches
// `carry` of the pointer's movement and turns by `spin` per unit of push.
const pointerTunables = deepFreeze({
  margin: 80, // beyond this around the window the pointer pushes nothing
  wind: { x: 0.55, steerX: 1.7, y: 0.32, steerY: 0.95 },
  carry: 0.035,
  spin: 0.012,
});
