// Petalune's helper inside GNOME Shell 45 and later, which load an extension
// as an ES module: the names the shared parts below use.
import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Mtk from 'gi://Mtk';
import Shell from 'gi://Shell';

import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import { Extension } from 'resource:///org/gnome/shell/extensions/extension.js';

// Where XWayland scales natively, its X screen is in device pixels while the
// stage is in logical ones; mutter converts for each X11 window.
function xScreenPoint(window, x, y) {
  const point = window.stage_to_protocol_rect(new Mtk.Rectangle({ x, y, width: 1, height: 1 }));
  return [point.x, point.y];
}
