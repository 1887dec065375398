// Which way the overlay can be put on this desktop so that it never catches
// a click. Decided once at start from what the session offers, before the
// toolkit opens a display: GTK picks its backend only once.
#pragma once

#include <string>

namespace petalune::session {

// What the session offers, as found at start (see the GTK backend's probe).
struct SessionFacts {
  bool x11_display = false;      // DISPLAY names an X display (XWayland counts)
  bool wayland_display = false;  // a Wayland compositor answered on WAYLAND_DISPLAY
  bool layer_shell = false;      // it offers the wlr layer-shell protocol
  bool gnome_shell = false;      // the compositor is GNOME Shell
  bool x11_forced = false;       // the user asked GTK for X11 (GDK_BACKEND=x11)
};

enum class OverlayHost {
  // An unmanaged X11 window with an empty input shape: an X11 session, where
  // the X server itself sends clicks through.
  x11,
  // A Wayland layer surface with an empty input region, which the compositor
  // honours (sway, KWin and the other wlroots desktops).
  layer_shell,
  // GNOME Shell on Wayland: an X11 window through XWayland, which the shell
  // must be made to pass clicks through.
  gnome_xwayland,
  // Nothing here can keep clicks passing through: the overlay is not shown.
  unavailable,
};

struct OverlayChoice {
  OverlayHost host = OverlayHost::x11;
  // One line for standard error that says why the overlay is not shown and
  // what the user can do; empty when there is nothing to say.
  std::string note;
};

OverlayChoice choose_overlay_host(const SessionFacts& facts);

const char* overlay_host_name(OverlayHost host);

}  // namespace petalune::session
