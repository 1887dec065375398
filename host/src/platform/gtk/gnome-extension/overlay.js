// The service the program calls. Its overlay is an X11 window; on GNOME's
// Wayland session it goes through XWayland, which does not hand the window's
// empty input shape on to the shell, so the shell would give it every click.
// The one window a program claims is adopted (adopted.js), and the program
// may ask where the pointer is, since an X client learns nothing of the
// pointer over native Wayland windows.
//
// A claim and the window's mapping may come in either order: the program
// shows its window once its claim is answered, but a window already shown
// (GNOME on Xorg, or a shell that restarted this helper) is adopted when the
// claim comes, and a window mapped later when it is created.
class PetaluneOverlay {
  enable() {
    this._claims = new PendingClaims((sender, gone) => {
      const id = Gio.bus_watch_name_on_connection(Gio.DBus.session, sender,
        Gio.BusNameWatcherFlags.NONE, null, () => gone());
      return () => Gio.bus_unwatch_name(id);
    });
    // X window id -> the window, for every X window there is: a claim finds
    // its window without a walk over them all.
    this._windows = new Map();
    this._adopted = new Map();
    this._signals = [
      [global.display, global.display.connect('window-created', (_, window) => this._track(window))],
      [global.display, global.display.connect('notify::focus-window', () => this._syncVisibility())],
      [global.display, global.display.connect('in-fullscreen-changed', () => this._syncVisibility())],
    ];
    for (const actor of global.get_window_actors()) {
      if (actor.meta_window) this._track(actor.meta_window);
    }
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
    for (const [window, id] of this._windows.values()) window.disconnect(id);
    this._windows.clear();
    for (const adopted of this._adopted.values()) adopted.release(false);
    this._adopted.clear();
    this._claims.clear();
    this._claims = null;
  }

  // D-Bus: the caller's own X window (by id) becomes the overlay. Only a
  // window of the calling process can be claimed. Every claim is answered,
  // with an error when it could not be recorded: a caller left waiting would
  // keep its overlay hidden.
  ClaimAsync([xid], invocation) {
    const sender = invocation.get_sender();
    Gio.DBus.session.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
      'GetConnectionUnixProcessID', new GLib.Variant('(s)', [sender]), new GLib.VariantType('(u)'),
      Gio.DBusCallFlags.NONE, -1, null, (bus, result) => {
        try {
          const [pid] = bus.call_finish(result).deep_unpack();
          if (!this._claims) throw new Error('the extension was disabled meanwhile');
          this._claims.add(sender, xid, pid);
          const known = this._windows.get(xid);
          if (known) this._consider(known[0]);
          invocation.return_value(null);
        } catch (error) {
          invocation.return_dbus_error(`${ERROR_PREFIX}.Failed`, String(error?.message ?? error));
        }
      });
  }

  // D-Bus: where the pointer is, for a client whose overlay is shown (to no
  // one else: Wayland keeps the pointer private to the window under it).
  PointerAsync(_params, invocation) {
    const sender = invocation.get_sender();
    const adopted = [...this._adopted.values()].find((one) => one.owner === sender);
    if (!adopted) {
      if (this._claims?.has(sender)) {
        invocation.return_dbus_error(`${ERROR_PREFIX}.NotShown`, 'the claimed window is not shown');
      } else {
        invocation.return_dbus_error(`${ERROR_PREFIX}.NotClaimed`, 'claim an overlay window first');
      }
      return;
    }
    const [x, y] = global.get_pointer();
    invocation.return_value(new GLib.Variant('(ii)', xScreenPoint(adopted.window, x, y)));
  }

  // An X window from its creation to its end; others are no overlay.
  _track(window) {
    const xid = xidOf(window);
    if (!this._claims || !Number.isInteger(xid) || this._windows.has(xid)) return;
    const id = window.connect('unmanaged', () => {
      window.disconnect(id);
      if (this._windows.get(xid)?.[0] === window) this._windows.delete(xid);
      this._adopted.get(window)?.release(true);
      this._adopted.delete(window);
    });
    this._windows.set(xid, [window, id]);
    this._consider(window);
  }

  _consider(window, tries = 0) {
    if (!this._claims) return;
    const xid = xidOf(window);
    const pid = window.get_pid();
    if (this._adopted.has(window)) {
      // Claimed again by its owner (the extension came back, say).
      this._claims.take(xid, pid);
      return;
    }
    if (!this._claims.matches(xid, pid)) return;
    const actor = window.get_compositor_private();
    if (!actor) {
      // The actor comes right after the window; look again once it is there.
      if (tries < 100) {
        GLib.timeout_add(GLib.PRIORITY_DEFAULT, 10, () => {
          this._consider(window, tries + 1);
          return GLib.SOURCE_REMOVE;
        });
      }
      return;
    }
    const adopted = new Adopted(window, actor, this._claims.take(xid, pid));
    this._adopted.set(window, adopted);
    adopted.syncVisibility();
  }

  _syncVisibility() {
    for (const adopted of this._adopted.values()) adopted.syncVisibility();
  }
}

// An X11 window's id, from the description mutter gives it ("0x3e00004
// (title)"); NaN for a Wayland window.
function xidOf(window) {
  return Number.parseInt((window.get_description() ?? '').split(' ')[0], 16);
}
