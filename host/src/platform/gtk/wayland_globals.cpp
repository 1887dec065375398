#include "wayland_globals.hpp"

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

namespace petalune::gtk {

namespace {

void on_global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  auto* offer = static_cast<WaylandOffer*>(data);
  if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) {
    offer->layer_shell = true;
  } else if (std::strcmp(interface, "gtk_shell1") == 0) {
    offer->mutter = true;
  }
}

void on_global_remove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener{on_global, on_global_remove};

}  // namespace

WaylandOffer ask_wayland_compositor() {
  WaylandOffer offer;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  // WAYLAND_SOCKET hands over one connected descriptor, usable once: it is
  // GDK's to take, so it is left alone (and then there is nothing to ask).
  if (name == nullptr || *name == '\0' || std::getenv("WAYLAND_SOCKET") != nullptr) {
    return offer;
  }
  wl_display* display = wl_display_connect(name);
  if (display == nullptr) {
    return offer;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &offer);
  // One round trip delivers every global the compositor has.
  offer.answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!offer.answered) {
    offer = WaylandOffer{};
  }
  return offer;
}

}  // namespace petalune::gtk
