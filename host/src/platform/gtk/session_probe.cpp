#include "session_probe.hpp"

#include <gio/gio.h>

#include <cstdlib>
#include <string_view>

#include "wayland_globals.hpp"

namespace petalune::gtk {

namespace {

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// XDG_CURRENT_DESKTOP is a colon-separated list, e.g. "ubuntu:GNOME".
bool desktop_is(std::string_view wanted) {
  const char* value = std::getenv("XDG_CURRENT_DESKTOP");
  std::string_view rest = value != nullptr ? value : "";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    if (rest.substr(0, colon) == wanted) {
      return true;
    }
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return false;
}

// GNOME Shell owns its name on the session bus. Asked when the environment
// does not say GNOME: a service or a cleaned-up terminal may lack
// XDG_CURRENT_DESKTOP.
bool gnome_shell_on_session_bus() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_error_free(error);
    return false;
  }
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.gnome.Shell"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
      nullptr, &error);
  g_object_unref(bus);
  if (reply == nullptr) {
    g_error_free(error);
    return false;
  }
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned != FALSE;
}

}  // namespace

SessionFacts probe_session() {
  SessionFacts facts;
  facts.x11_display = set("DISPLAY");
  facts.wayland_display = set("WAYLAND_DISPLAY");
  // Only the compositor itself can say what it offers.
  const WaylandOffer offer = facts.wayland_display ? ask_wayland_compositor() : WaylandOffer{};
  facts.layer_shell = offer.layer_shell;
  // Without the environment's word, GNOME Shell is recognised by its name on
  // the bus, and on Wayland only when the compositor is mutter: a nested
  // compositor in a GNOME session is not the shell.
  facts.gnome_shell = desktop_is("GNOME") || ((!facts.wayland_display || offer.mutter) &&
                                              (facts.x11_display || facts.wayland_display) &&
                                              gnome_shell_on_session_bus());
  const char* backend = std::getenv("GDK_BACKEND");
  facts.x11_forced = backend != nullptr && std::string_view(backend).starts_with("x11");
  return facts;
}

}  // namespace petalune::gtk
