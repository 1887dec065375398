// The pointer: where it is, the wind it steers and the push it gives.

'use strict';

const pointer = {
  x: W() / 2,
  y: H() / 2,
  prevX: W() / 2,
  prevY: H() / 2,
  vx: 0,
  vy: 0,
  active: false,
};

function updatePointer(x, y) {
  if (!Number.isFinite(x) || !Number.isFinite(y)) return;
  pointer.prevX = pointer.x;
  pointer.prevY = pointer.y;
  pointer.x = x;
  pointer.y = y;
  pointer.vx = pointer.x - pointer.prevX;
  pointer.vy = pointer.y - pointer.prevY;
  const w = W();
  const h = H();
  const margin = pointerTunables.margin;
  pointer.active = x >= -margin && x <= w + margin && y >= -margin && y <= h + margin;
  // The host reports the pointer anywhere on the desktop, so these are not
  // clamped: far outside the window the wind keeps growing with the distance.
  const nx = (x / Math.max(1, w) - 0.5) * 2;
  const ny = (y / Math.max(1, h) - 0.5) * 2;
  const steer = motion().wind;
  const wind = pointerTunables.wind;
  state.windX = wind.x + nx * wind.steerX * steer;
  state.windY = wind.y - ny * wind.steerY * steer;
}

function applyPointerRepel(particle, radius, strength) {
  if (!pointer.active) return;
  const dx = particle.x - pointer.x;
  const dy = particle.y - pointer.y;
  const d2 = dx * dx + dy * dy;
  // Compare squares first: nearly every particle is out of reach.
  if (d2 > radius * radius || d2 < 0.01) return;
  const d = Math.sqrt(d2);
  const falloff = 1 - d / radius;
  const force = falloff * falloff * strength * profile().repel;
  const ux = dx / d;
  const uy = dy / d;
  const carry = pointerTunables.carry * motion().carry;
  particle.vx += ux * force + pointer.vx * carry;
  particle.vy += uy * force + pointer.vy * carry;
  particle.spin += force * pointerTunables.spin * (ux >= 0 ? 1 : -1);
}
