// Strength and calm motion: the factors every particle's step and look take.

'use strict';

// Motion as the strength alone sets it. Every factor is 1, and a product
// with 1 is exact, so the full-motion scene is drawn to the same pixels as
// without these factors.
const FULL_MOTION = Object.freeze({ spin: 1, tempo: 1, wind: 1, carry: 1 });

// Whether `key` names an entry of the table itself: a text, and an own key,
// so a name such as "toString" cannot reach Object's members.
function isEntryOf(table, key) {
  return typeof key === 'string' && Object.prototype.hasOwnProperty.call(table, key);
}

function ownEntry(table, key, fallback) {
  return isEntryOf(table, key) ? table[key] : table[fallback];
}

// The calm profiles: each strength with its mode's calm count and speed,
// made once so that profile() stays a lookup.
const calmProfiles = Object.freeze(
  Object.fromEntries(
    Object.entries(modes).map(([mode, { calm }]) => [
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
  if (state.calm) return ownEntry(ownEntry(calmProfiles, state.mode, DEFAULT_MODE), state.focus, DEFAULT_FOCUS);
  return ownEntry(focusProfiles, state.focus, DEFAULT_FOCUS);
}

function motion() {
  return state.calm ? ownEntry(modes, state.mode, DEFAULT_MODE).calm : FULL_MOTION;
}

// Lets through the lowest indices of a pool, always the same particles.
function shouldDraw(fraction) {
  return fraction < profile().count;
}
