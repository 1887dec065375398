// Which frames move the scene and which draw it: every frame, or half the
// drawing at the same pace of motion while the host asks to save power.

'use strict';

// Saving power, the page takes its steps at the moments a page drawing every
// frame would show its frames, and draws every other one of those. That pace
// is the interval between frames drawn one after another. Where the display
// sets it, the steps fall on every display frame and the drawings on every
// other, each drawn frame showing exactly what drawing every frame shows
// there. Where drawing cannot keep up with the display, undrawn frames come
// far quicker than drawn ones; the frames in between then do nothing, since a
// step on each of them would speed the scene up.
//
// The pace is learnt while every frame is drawn, from the frames after the
// first few in a row (the engine needs those to get back into step), and,
// saving power, learnt again now and then by a few frames drawn in a row, as
// the machine's load changes.
const PACE_WARM_UP_FRAMES = 3;
const PACE_INTERVALS = 3; // the pace is the mean of this many last intervals
const PACE_RELEARN_MS = 12000;
// Frame timestamps jitter a little; a frame that early still counts as due,
// rather than waiting a whole display frame more.
const PACE_SLACK_MS = 4;

const framePacing = {
  pace: 0, // ms; 0 = not learnt yet
  intervals: [], // the last few intervals learnt
  inARow: 0, // frames drawn one after another up to the last one
  learning: 0, // frames still to draw in a row to learn the pace again
  learntAt: 0, // when the pace was last learnt
  drawnAt: 0, // timestamp of the last frame drawn
  stepped: false, // a step was taken since the last frame drawn
};

// One frame's work: how many steps the scene takes (0 to 2) and whether it is drawn.
const FULL_FRAME = Object.freeze({ steps: 1, draws: true });
const STEP_ONLY = Object.freeze({ steps: 1, draws: false });
const IDLE_FRAME = Object.freeze({ steps: 0, draws: false });
const LATE_FRAME = Object.freeze({ steps: 2, draws: true });

function paceFrame(timestamp) {
  const p = framePacing;
  if (state.savingPower && p.learning === 0 && (p.pace === 0 || timestamp - p.learntAt >= PACE_RELEARN_MS)) {
    p.learning = PACE_WARM_UP_FRAMES + PACE_INTERVALS;
  }
  if (!state.savingPower || p.learning > 0) {
    p.learning = Math.max(0, p.learning - 1);
    return fullFrame(timestamp);
  }
  p.inARow = 0;
  const since = timestamp - p.drawnAt;
  const slack = Math.min(PACE_SLACK_MS, p.pace / 4);
  // Two steps are due by now, one of them perhaps already taken.
  if (since >= 2 * p.pace - slack) {
    const work = p.stepped ? FULL_FRAME : LATE_FRAME;
    p.drawnAt = timestamp;
    p.stepped = false;
    return work;
  }
  if (!p.stepped && since >= p.pace - slack) {
    p.stepped = true;
    return STEP_ONLY;
  }
  return IDLE_FRAME;
}

function fullFrame(timestamp) {
  const p = framePacing;
  p.inARow += 1;
  if (p.inARow > PACE_WARM_UP_FRAMES) {
    p.intervals.push(timestamp - p.drawnAt);
    if (p.intervals.length > PACE_INTERVALS) p.intervals.shift();
    p.pace = p.intervals.reduce((sum, interval) => sum + interval, 0) / p.intervals.length;
    p.learntAt = timestamp;
  }
  p.drawnAt = timestamp;
  p.stepped = false;
  return FULL_FRAME;
}

// After frames stopped (a pause, a hidden page), the time since the last one
// is no measure of the pace, and no step is owed for it: the next frame draws.
function restartFramePacing() {
  framePacing.inARow = 0;
  framePacing.learning = Math.max(framePacing.learning, 1);
}
