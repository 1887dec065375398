// Pools: made once, every particle scattered over the window, recycled in place.

'use strict';

function makePool(count, make) {
  const pool = new Array(count);
  for (let i = 0; i < count; i += 1) pool[i] = make();
  return pool;
}
