// Strength and calm motion: the factors every particle's step and look take.

'use strict';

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
