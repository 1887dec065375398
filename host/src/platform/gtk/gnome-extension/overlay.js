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
    // X window id -> { pid, sender }: the claiming process and its bus name.
    this._claims = new Map();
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
          this._claims.set(xid, { pid, sender });
          for (const actor of global.get_window_actors()) {
            if (actor.meta_window) this._consider(actor.meta_window);
          }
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
    if (![...this._claims.values()].some((claim) => claim.sender === sender)) {
      invocation.return_dbus_error(`${ERROR_PREFIX}.NotClaimed`, 'claim an overlay window first');
      return;
    }
    const adopted = [...this._adopted.values()].find((one) => one.owner === sender);
    if (!adopted) {
      invocation.return_dbus_error(`${ERROR_PREFIX}.NotShown`, 'the claimed window is not shown');
      return;
    }
    const [x, y] = global.get_pointer();
    invocation.return_value(new GLib.Variant('(ii)', xScreenPoint(adopted.window, x, y)));
  }

  // The claim that names this window, made by the process that owns it.
  _claimOf(window) {
    const xid = Number.parseInt((window.get_description() ?? '').split(' ')[0], 16);
    const claim = this._claims.get(xid);
    return claim && claim.pid === window.get_pid() ? claim : null;
  }

  _consider(window, tries = 0) {
    if (!this._claims || this._adopted.has(window)) return;
    const claim = this._claimOf(window);
    if (!claim) return;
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
    const adopted = new Adopted(window, actor, claim.sender);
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
