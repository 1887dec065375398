#include "layer_surface.hpp"

#include <gtk-layer-shell/gtk-layer-shell.h>

#include <initializer_list>

namespace petalune::gtk {

void make_overlay_layer_surface(GtkWindow* window) {
  gtk_layer_init_for_window(window);
  gtk_layer_set_namespace(window, "petalune");
  // The top layer: above ordinary windows and, on sway and KWin alike,
  // beneath a full-screen window, which then hides the overlay. The overlay
  // layer would stay over full-screen windows (KWin draws it there; sway
  // also lost clicks over a full-screen window with it), the bottom layer
  // lies beneath ordinary windows. No layer lies between windows and
  // panels: KWin stacks its panels beneath the top layer, so petals drift
  // over the panel there, which still gets every click.
  gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_TOP);
  for (GtkLayerShellEdge edge : {GTK_LAYER_SHELL_EDGE_LEFT, GTK_LAYER_SHELL_EDGE_RIGHT,
                                 GTK_LAYER_SHELL_EDGE_TOP, GTK_LAYER_SHELL_EDGE_BOTTOM}) {
    gtk_layer_set_anchor(window, edge, TRUE);
  }
  // -1: reserve no room, and ignore the room panels reserve, so that the
  // overlay covers the whole output, the panel's strip included. With 0 it
  // would keep off that strip, but a Wayland client cannot learn where its
  // surface then starts, and the pointer's page position needs the corner.
  gtk_layer_set_exclusive_zone(window, -1);
  gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
}

}  // namespace petalune::gtk
