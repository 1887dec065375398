// Petalune's helper inside GNOME Shell (Wayland). The program's overlay is an
// X11 window through XWayland, and XWayland 22 does not hand the window's
// empty input shape on to the shell, so the shell would give the overlay
// every click. Here, for the one window the program claims:
// - the window itself is hidden from picking (no click, no pointer) and not
//   painted; a clone of it is shown instead, stacked just above the ordinary
//   windows, so the top bar and its menus stay above the blossoms;
// - the clone hides while the focused window is full screen;
// - the pointer's position is answered on request, since an X client learns
//   nothing of the pointer over native Wayland windows.
// The program finds this helper by its bus name on the session bus.
'use strict';

const { Clutter, Gio, GLib, Shell } = imports.gi;
const Main = imports.ui.main;

const BUS_NAME = 'com.petalune.Shell';
const OBJECT_PATH = '/com/petalune/Shell';
const INTERFACE = `
<node>
  <interface name="com.petalune.Shell1">
    <method name="Claim">
      <arg name="xid" type="u" direction="in"/>
    </method>
    <method name="Pointer">
      <arg name="x" type="i" direction="out"/>
      <arg name="y" type="i" direction="out"/>
    </method>
  </interface>
</node>`;

// One overlay window taken over: its actor, the clone shown in its place.
class Adopted {
  constructor(window, actor) {
    this.window = window;
    this.actor = actor;
    Shell.util_set_hidden_from_pick(actor, true);
    // Not painted itself (its stack place is above the top bar); the clone
    // paints it at the clone's own opacity.
    this.actor.opacity = 0;
    this._opacityId = actor.connect('notify::opacity', () => {
      if (actor.opacity !== 0) actor.opacity = 0;
    });
    this.clone = new Clutter.Clone({ source: actor, reactive: false });
    this.clone.add_constraint(new Clutter.BindConstraint({
      source: actor, coordinate: Clutter.BindCoordinate.POSITION,
    }));
    Main.layoutManager.uiGroup.insert_child_above(this.clone, global.window_group);
  }

  syncVisibility() {
    const focus = global.display.focus_window;
    this.clone.visible = !(focus && focus !== this.window && focus.is_fullscreen() &&
      focus.get_monitor() === this.window.get_monitor());
  }

  // windowGone: the window and its actor are being destroyed anyway.
  release(windowGone) {
    this.clone.destroy();
    if (!windowGone) {
      this.actor.disconnect(this._opacityId);
      this.actor.opacity = 255;
      Shell.util_set_hidden_from_pick(this.actor, false);
    }
  }
}

class PetaluneOverlay {
  enable() {
    // X window id -> process id of the client that claimed it.
    this._claims = new Map();
    // Bus names of the clients that claimed a window.
    this._claimants = new Set();
    this._adopted = new Map();
    this._signals = [
      [global.display, global.display.connect('window-created', (_, window) => this._consider(window))],
      [global.display, global.display.connect('notify::focus-window', () => this._syncVisibility())],
      [global.display, global.display.connect('in-fullscreen-changed', () => this._syncVisibility())],
    ];
    this._dbus = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
    this._dbus.export(Gio.DBus.session, OBJECT_PATH);
    this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
      Gio.BusNameOwnerFlags.NONE, null, null);
  }

  disable() {
    Gio.bus_unown_name(this._nameId);
    this._dbus.unexport();
    this._dbus = null;
    for (const [object, id] of this._signals) object.disconnect(id);
    this._signals = [];
    for (const adopted of this._adopted.values()) adopted.release(false);
    this._adopted.clear();
    this._claims = null;
    this._claimants = null;
  }

  // D-Bus: the caller's own X window (by id) becomes the overlay. Only a
  // window of the calling process can be claimed.
  ClaimAsync([xid], invocation) {
    const sender = invocation.get_sender();
    Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
      'GetConnectionUnixProcessID', new GLib.Variant('(s)', [sender]), new GLib.VariantType('(u)'),
      Gio.DBusCallFlags.NONE, -1, null, (bus, result) => {
        try {
          const [pid] = bus.call_finish(result).deep_unpack();
          this._claims.set(xid, pid);
          this._claimants.add(sender);
          for (const actor of global.get_window_actors()) this._consider(actor.meta_window);
          invocation.return_value(null);
        } catch (error) {
          invocation.return_gerror(error);
        }
      });
  }

  // D-Bus: where the pointer is, for a client that claimed its overlay (to
  // no one else: Wayland keeps the pointer private to the window under it).
  PointerAsync(_params, invocation) {
    if (!this._claimants.has(invocation.get_sender())) {
      invocation.return_dbus_error('com.petalune.Shell1.Error.NotClaimed', 'claim an overlay window first');
      return;
    }
    const [x, y] = global.get_pointer();
    invocation.return_value(new GLib.Variant('(ii)', [x, y]));
  }

  _consider(window, tries = 0) {
    const xid = Number.parseInt((window.get_description() ?? '').split(' ')[0], 16);
    if (!this._claims.has(xid) || this._claims.get(xid) !== window.get_pid() || this._adopted.has(window)) return;
    const actor = window.get_compositor_private();
    if (!actor) {
      // The actor comes right after the window; look again once it is there.
      if (tries < 100) {
        GLib.timeout_add(GLib.PRIORITY_DEFAULT, 10, () => {
          if (this._claims) this._consider(window, tries + 1);
          return GLib.SOURCE_REMOVE;
        });
      }
      return;
    }
    const adopted = new Adopted(window, actor);
    this._adopted.set(window, adopted);
    adopted.syncVisibility();
    const id = window.connect('unmanaged', () => {
      window.disconnect(id);
      this._adopted.get(window)?.release(true);
      this._adopted.delete(window);
    });
  }

  _syncVisibility() {
    for (const adopted of this._adopted.values()) adopted.syncVisibility();
  }
}

function init() {
  return new PetaluneOverlay();
}
