// Start-up: reduced motion, window events, the host's events and the first frame.

'use strict';

// The system's reduced-motion wish, now and whenever it changes.
const reducedMotion =
  typeof window.matchMedia === 'function' ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
if (reducedMotion !== null) {
  state.calm = reducedMotion.matches;
  reducedMotion.addEventListener('change', (event) => {
    state.calm = event.matches;
  });
}

window.addEventListener('mousemove', (event) => updatePointer(event.clientX, event.clientY));
window.addEventListener('resize', resize);
// A hidden page gets no frames; the first one after it draws. The document's
// event bubbles up to the window.
window.addEventListener('visibilitychange', restartFramePacing);
resize();
setupHostEvents();
state.animationFrame = requestAnimationFrame(animate);
