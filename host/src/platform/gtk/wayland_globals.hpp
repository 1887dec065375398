// What the Wayland compositor named by WAYLAND_DISPLAY offers, asked with
// libwayland-client directly: GTK must be told its backend before it opens
// a display, so the question cannot wait for GDK.
#pragma once

namespace petalune::gtk {

struct WaylandOffer {
  bool answered = false;     // a compositor accepted the connection
  bool layer_shell = false;  // its registry lists zwlr_layer_shell_v1
  bool mutter = false;       // it lists gtk_shell1, which only mutter offers
};

// Connects, reads the registry once, disconnects. Nothing answers when
// WAYLAND_DISPLAY is unset or names no live socket.
WaylandOffer ask_wayland_compositor();

}  // namespace petalune::gtk
