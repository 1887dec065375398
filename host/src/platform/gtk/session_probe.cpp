#include "session_probe.hpp"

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

}  // namespace

SessionFacts probe_session() {
  SessionFacts facts;
  facts.x11_display = set("DISPLAY");
  facts.wayland_display = set("WAYLAND_DISPLAY");
  // Only the compositor itself can say whether it offers layer-shell.
  facts.layer_shell = facts.wayland_display && ask_wayland_compositor().layer_shell;
  facts.gnome_shell = desktop_is("GNOME");
  const char* backend = std::getenv("GDK_BACKEND");
  facts.x11_forced = backend != nullptr && std::string_view(backend).starts_with("x11");
  return facts;
}

}  // namespace petalune::gtk
