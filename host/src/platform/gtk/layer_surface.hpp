// The overlay as a wlr layer surface (gtk-layer-shell), for Wayland
// compositors that offer the protocol: the compositor itself keeps it over
// the whole output, above ordinary windows, on every workspace, without
// focus, and sends clicks through its empty input region.
#pragma once

#include <gtk/gtk.h>

namespace petalune::gtk {

// Turns a toplevel window that is not yet realized into the overlay's layer
// surface.
void make_overlay_layer_surface(GtkWindow* window);

}  // namespace petalune::gtk
