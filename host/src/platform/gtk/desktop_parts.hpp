// The parts the overlay gets on this Linux desktop: how its window is made,
// what lets clicks pass through it, where the pointer's place comes from and
// what may hide it. Chosen once at start from what the session offers,
// before GTK opens a display (GTK picks its backend only once), so that the
// shell never asks again which desktop it is on.
#pragma once

namespace petalune::gtk {

// What the session offers, as found at start (session_probe.hpp).
struct SessionFacts {
  bool x11_display = false;      // DISPLAY names an X display (XWayland counts)
  bool wayland_display = false;  // a Wayland compositor answered on WAYLAND_DISPLAY
  bool layer_shell = false;      // it offers the wlr layer-shell protocol
  bool gnome_shell = false;      // the compositor is GNOME Shell
  bool x11_forced = false;       // the user asked GTK for X11 (GDK_BACKEND=x11)
};

enum class OverlayWindowKind {
  // An unmanaged (override-redirect) X11 window, also through XWayland.
  x11_window,
  // The same, reaching one unit below its display: mutter 50 takes an
  // unmanaged window exactly the size of a monitor for a full-screen one,
  // and GNOME Shell then hides its top bar.
  x11_window_past_bottom_edge,
  // A wlr layer surface over the whole output (Wayland).
  layer_surface,
};

enum class ClickThrough {
  // The window's empty input shape, which the X server or the layer-shell
  // compositor honours.
  input_shape,
  // Petalune's GNOME Shell extension, once it has claimed the window:
  // XWayland does not hand the input shape on to GNOME Shell.
  gnome_extension,
  // Nothing here would keep clicks passing through: never shown.
  none,
};

enum class PointerSource {
  gdk,              // GDK's pointer: X11 knows it over every window
  kwin_script,      // a KWin script's reports; no pointer where KWin does not answer
  gnome_extension,  // asked of the GNOME Shell extension
  none,
};

// Petalune's GNOME Shell extension, besides letting clicks through.
enum class GnomeExtension {
  unused,
  optional,  // when enabled, it keeps the blossoms below the top bar
  required,  // the overlay is shown only while the extension is there
};

// The watchers that hide the overlay while it could not be seen.
struct HidingSources {
  bool full_screen_window = false;  // the active X11 window is full-screen
  bool screen_blank = false;        // the X server blanked the screen
  bool screen_lock = false;         // the desktop's screen saver, logind's lock mark
};

struct DesktopParts {
  const char* name;  // the row's name, as the architecture notes list it
  OverlayWindowKind window;
  ClickThrough clicks;
  PointerSource pointer;
  HidingSources hiding;
  GnomeExtension extension;
  // One line for standard error that says why the overlay is not shown and
  // what the user can do; empty when it is shown.
  const char* note;
};

const DesktopParts& choose_desktop_parts(const SessionFacts& facts);

// The GDK backend that makes this kind of window: "x11" or "wayland".
const char* gdk_backend(OverlayWindowKind window);

}  // namespace petalune::gtk
