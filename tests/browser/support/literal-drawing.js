// The page's drawing in its plainest form, for comparison: every routine
// saves and restores the context, every gradient and path is made where it is
// used, the night sky, vignette and trees are painted on every frame, and the
// whole canvas is cleared. Installed over the page's own routines, it must
// paint exactly the pixels that the page paints with its caches.

'use strict';

const LITERAL_DRAWING_SCRIPT = `
window.__useLiteralDrawing = () => {
  drawSprite = function (sprite, x, y, size, rotation, alpha, flip = 1) {
    const scale = size / 42;
    ctx.save();
    ctx.translate(x, y);
    ctx.rotate(rotation);
    ctx.scale(scale * flip, scale);
    ctx.globalAlpha = alpha;
    ctx.drawImage(sprite, -sprite.width / 2, -sprite.height / 2);
    ctx.restore();
  };

  const glow = (x, y, radius, stops) => {
    const gradient = ctx.createRadialGradient(x, y, 0, x, y, radius);
    for (const [offset, color] of stops) gradient.addColorStop(offset, color);
    ctx.fillStyle = gradient;
    ctx.fillRect(x - radius, y - radius, radius * 2, radius * 2);
  };
  drawSoftGlow = glow;

  MagicLight.prototype.draw = function (time) {
    const p = profile();
    const twinkle = 0.72 + Math.sin(time * 0.004 + this.phase) * 0.28;
    const a = this.alpha * twinkle * p.alpha;
    const angle = time * this.orbitSpeed + this.phase;
    const cx = this.x + Math.sin(angle) * this.orbit * 0.24;
    const cy = this.y + Math.cos(angle) * this.orbit * 0.12;
    ctx.save();
    ctx.translate(cx, cy);
    ctx.rotate(this.spin);
    ctx.globalAlpha = a;
    ctx.globalCompositeOperation = 'lighter';
    const r = this.size * p.size;
    glow(0, 0, r * 5.2, this.outerStops);
    glow(0, 0, r * 1.7, this.innerStops);
    ctx.restore();
  };

  SparkLine.prototype.draw = function (time) {
    const p = profile();
    const twinkle = 0.74 + Math.sin(time * 0.005 + this.phase) * 0.26;
    const longRay = this.length * p.size;
    const core = this.size * p.size * 1.8;
    const a = this.alpha * twinkle * p.alpha;
    ctx.save();
    ctx.translate(this.x, this.y);
    ctx.rotate(this.rotation);
    for (let k = 0; k < 4; k += 1) {
      const isLong = k % 2 === 0;
      const l = isLong ? longRay : longRay * 0.68;
      const w = isLong ? core * 0.75 : core * 0.58;
      ctx.save();
      ctx.rotate(k * Math.PI * 0.5);
      ctx.globalAlpha = a * (isLong ? 0.52 : 0.34);
      ctx.fillStyle = this.rayColor;
      ctx.beginPath();
      ctx.moveTo(0, -w);
      ctx.quadraticCurveTo(0.52 * l, -0.4 * w, l, 0);
      ctx.quadraticCurveTo(0.52 * l, 0.4 * w, 0, w);
      ctx.quadraticCurveTo(0.1 * l, 0.18 * w, 0, 0);
      ctx.quadraticCurveTo(0.1 * l, -0.18 * w, 0, -w);
      ctx.fill('nonzero');
      ctx.restore();
    }
    ctx.globalAlpha = a * 0.72;
    ctx.fillStyle = this.coreColor;
    ctx.beginPath();
    ctx.arc(0, 0, core * 1.15, 0, Math.PI * 2);
    ctx.fill();
    ctx.globalAlpha = a * 0.18;
    ctx.fillStyle = this.haloColor;
    ctx.beginPath();
    ctx.arc(0, 0, core * 3.6, 0, Math.PI * 2);
    ctx.fill();
    ctx.restore();
  };

  Sparkle.prototype.draw = function () {
    if (!state.showNight || this.alpha <= 0.02) return;
    ctx.save();
    ctx.globalAlpha = this.alpha;
    glow(this.x, this.y, this.size * 3.4, [[0, 'rgba(255, 244, 248, 0.64)'], [1, 'rgba(255, 244, 248, 0)']]);
    ctx.restore();
  };

  AruvelTree.prototype.draw = function () {
    if (!state.showNight) return;
    const isLeft = this.side === 'left';
    ctx.save();
    ctx.translate(isLeft ? -34 : W() + 34, H() + 12);
    ctx.scale(isLeft ? 1 : -1, 1);
    ctx.strokeStyle = 'rgba(30, 15, 24, 0.9)';
    ctx.lineCap = 'round';
    ctx.lineWidth = 10;
    ctx.beginPath();
    ctx.moveTo(0, 0);
    ctx.quadraticCurveTo(14, -118, 2, -246);
    ctx.stroke();
    for (const b of this.branches) {
      ctx.lineWidth = b.width;
      ctx.beginPath();
      ctx.moveTo(0, b.startY);
      ctx.quadraticCurveTo(b.curve * 46, b.startY - b.length * 0.5,
        Math.cos(b.angle) * b.length + b.curve * 62, b.startY + Math.sin(b.angle) * b.length);
      ctx.stroke();
    }
    for (const f of this.flowers) glow(f.x, f.y, f.size, f.stops);
    ctx.restore();
  };

  drawNightBackground = function (time) {
    const w = W();
    const h = H();
    ctx.save();
    const sky = ctx.createLinearGradient(0, 0, 0, h);
    sky.addColorStop(0, 'rgba(18, 7, 24, 0.84)');
    sky.addColorStop(0.46, 'rgba(35, 14, 36, 0.74)');
    sky.addColorStop(1, 'rgba(5, 5, 12, 0.88)');
    ctx.fillStyle = sky;
    ctx.fillRect(0, 0, w, h);
    glow(0.8 * w + Math.sin(time * 0.00008) * 18, 0.18 * h, 170, [
      [0, 'rgba(255, 238, 225, 0.18)'],
      [0.28, 'rgba(255, 210, 222, 0.08)'],
      [1, 'rgba(255, 210, 222, 0)'],
    ]);
    const vignette = ctx.createRadialGradient(0.5 * w, 0.52 * h, 0.12 * h, 0.5 * w, 0.52 * h, 0.82 * h);
    vignette.addColorStop(0, 'rgba(0, 0, 0, 0)');
    vignette.addColorStop(1, 'rgba(0, 0, 0, 0.32)');
    ctx.fillStyle = vignette;
    ctx.fillRect(0, 0, w, h);
    ctx.restore();
  };

  drawBackground = function (time) {
    ctx.clearRect(0, 0, W(), H());
    if (state.showNight) drawNightBackground(time);
  };

  animate = function (timestamp) {
    if (state.startTime === 0) state.startTime = timestamp;
    if (state.paused) {
      ctx.clearRect(0, 0, W(), H());
      return;
    }
    const time = timestamp - state.startTime;
    drawBackground(time);
    for (const tree of trees) tree.draw();
    for (const sparkle of sparkles) {
      sparkle.update(time);
      sparkle.draw();
    }
    const pool = { magic: magicLights, spark: sparkLines, veridelle: veridelleDrifts }[state.mode] || aruvelDrifts;
    for (let i = 0; i < pool.length; i += 1) {
      if (!shouldDraw(i / pool.length)) continue;
      pool[i].update(time);
      pool[i].draw(time);
    }
    state.animationFrame = requestAnimationFrame(animate);
  };
};
`;

module.exports = { LITERAL_DRAWING_SCRIPT };
