#include "layer_surface.hpp"

#include <gtk-layer-shell/gtk-layer-shell.h>

#include <initializer_list>

namespace petalune::gtk {

void make_overlay_layer_surface(GtkWindow* window) {
  gtk_layer_init_for_window(window);
  gtk_layer_set_namespace(window, "petalune");
  // The top layer: above ordinary windows, and, on sway and KWin alike,
  // beneath a full-screen window (which then hides the overlay as it
  // should) and beneath the overlay layer where lock screens and
  // on-screen displays go. Panels share this layer on wlroots desktops
  // and have their own, higher one on KWin.
  gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_TOP);
  for (GtkLayerShellEdge edge : {GTK_LAYER_SHELL_EDGE_LEFT, GTK_LAYER_SHELL_EDGE_RIGHT,
                                 GTK_LAYER_SHELL_EDGE_TOP, GTK_LAYER_SHELL_EDGE_BOTTOM}) {
    gtk_layer_set_anchor(window, edge, TRUE);
  }
  // -1: reserve no room, and ignore the room panels reserve, so that the
  // overlay covers the whole output, the panel's strip included.
  gtk_layer_set_exclusive_zone(window, -1);
  gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
}

}  // namespace petalune::gtk
