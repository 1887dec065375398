#include "session/overlay_host.hpp"

namespace petalune::session {

OverlayChoice choose_overlay_host(const SessionFacts& facts) {
  // A plain X11 session: the X server honours the input shape.
  if (!facts.wayland_display) {
    return {OverlayHost::x11, {}};
  }
  if (facts.layer_shell && !facts.x11_forced) {
    return {OverlayHost::layer_shell, {}};
  }
  if (facts.gnome_shell && facts.x11_display) {
    return {OverlayHost::gnome_xwayland, {}};
  }
  // Through XWayland on any other compositor the input shape is not handed
  // on, so the overlay would take every click over native windows.
  if (facts.x11_forced && facts.layer_shell) {
    return {OverlayHost::unavailable,
            "Petalune: the overlay is not shown: through XWayland it would catch clicks over "
            "Wayland windows; unset GDK_BACKEND to use this desktop's layer-shell overlay"};
  }
  return {OverlayHost::unavailable,
          "Petalune: the overlay is not shown: this Wayland desktop offers no way to keep it from "
          "catching clicks (no layer-shell); log in to an X11 session to see it"};
}

const char* overlay_host_name(OverlayHost host) {
  switch (host) {
    case OverlayHost::x11:
      return "x11";
    case OverlayHost::layer_shell:
      return "layer-shell";
    case OverlayHost::gnome_xwayland:
      return "gnome-xwayland";
    case OverlayHost::unavailable:
      return "unavailable";
  }
  return "unavailable";
}

}  // namespace petalune::session
