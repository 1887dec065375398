// Events from the host: pause, night, mode, strength, the pointer and saving power.

'use strict';

// A coordinate is a number, or a text that is wholly a number; anything else
// (a blank text, null, a boolean) is not a position and is ignored.
function toCoordinate(value) {
  if (typeof value === 'number') return value;
  if (typeof value === 'string' && value.trim() !== '') return Number(value);
  return NaN;
}

function payloadOf(message) {
  return message === null || message === undefined ? undefined : message.payload;
}

const hostEventHandlers = Object.freeze([
  ['aruvel-paused-changed', (message) => setPaused(Boolean(payloadOf(message)))],
  [
    'aruvel-night-changed',
    (message) => {
      state.showNight = Boolean(payloadOf(message));
    },
  ],
  [
    'aruvel-mode-changed',
    (message) => {
      const mode = payloadOf(message);
      state.mode = isEntryOf(modes, mode) ? mode : DEFAULT_MODE;
    },
  ],
  [
    'aruvel-focus-changed',
    (message) => {
      const focus = payloadOf(message);
      state.focus = isEntryOf(focusProfiles, focus) ? focus : DEFAULT_FOCUS;
    },
  ],
  [
    'aruvel-cursor-moved',
    (message) => {
      const payload = payloadOf(message);
      const position = Array.isArray(payload) ? payload : [];
      updatePointer(toCoordinate(position[0]), toCoordinate(position[1]));
    },
  ],
  // Subscribed after the five above, so a shell that refuses it leaves them
  // all in place.
  [
    'aruvel-power-saving-changed',
    (message) => {
      state.savingPower = Boolean(payloadOf(message));
    },
  ],
]);

// Subscribes one event after another, in a fixed order; a failure leaves the
// subscriptions made so far in force and the scene running as it is.
async function setupHostEvents() {
  try {
    const shell = globalThis.petaluneShell;
    // A shell may offer its event interface only as a module rather than as
    // a global; a classic script reaches a module only through import().
    const events = shell && shell.event ? shell.event : await import('/shell/event.js');
    for (const [name, handler] of hostEventHandlers) {
      await events.listen(name, handler);
    }
  } catch (error) {
    console.warn('Petalune: the shell event interface is unavailable in this context', error);
  }
}
