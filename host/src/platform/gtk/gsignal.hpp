// Typed signal connection: GLib wants every handler as a GCallback.
#pragma once

#include <glib-object.h>

namespace petalune::gtk {

template <class Handler>
gulong connect(gpointer instance, const char* signal, Handler* handler, gpointer data) {
  // GCallback is void (*)(void), the one function type that converts to and
  // from every other without loss.
  return g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(handler), data,
                               nullptr, G_CONNECT_DEFAULT);
}

}  // namespace petalune::gtk
