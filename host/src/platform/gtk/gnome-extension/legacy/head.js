// Petalune's helper inside GNOME Shell 43 and 44, which load an extension as
// a script: the names the shared parts below use.
'use strict';

const { Clutter, Gio, GLib, Shell } = imports.gi;
const Main = imports.ui.main;

// These shells give X11 clients the stage's own pixels.
function xScreenPoint(_window, x, y) {
  return [x, y];
}
