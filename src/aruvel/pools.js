// Pools: made once, every particle scattered over the window, recycled in place.

'use strict';

function makePool(count, make) {
  const pool = new Array(count);
  for (let i = 0; i < count; i += 1) pool[i] = make();
  return pool;
}

// Each mode's pool, by mode: its particle file makes it with makeModePool.
// The particle files run in a fixed order, and so draw their first scatter
// from a seeded random source in that order.
const modePools = {};

function makeModePool(mode, Particle) {
  const pool = makePool(modes[mode].count, () => new Particle(true));
  modePools[mode] = pool;
  return pool;
}
