#include "desktop_parts.hpp"

namespace petalune::gtk {

namespace {

constexpr HidingSources kX11Watches{
    .full_screen_window = true, .screen_blank = true, .screen_lock = true};
// A Wayland client hears of neither full-screen windows nor blanking.
constexpr HidingSources kLockOnly{.screen_lock = true};
// Never shown: nothing to watch for.
constexpr HidingSources kNoWatches{};

// One row per kind of session; docs/architecture.md lists the desktops of each.
constexpr DesktopParts kX11{"x11",
                            OverlayWindowKind::x11_window,
                            ClickThrough::input_shape,
                            PointerSource::gdk,
                            kX11Watches,
                            GnomeExtension::unused,
                            ""};
constexpr DesktopParts kGnomeXorg{"gnome-xorg",
                                  OverlayWindowKind::x11_window_past_bottom_edge,
                                  ClickThrough::input_shape,
                                  PointerSource::gdk,
                                  kX11Watches,
                                  GnomeExtension::optional,
                                  ""};
constexpr DesktopParts kLayerShell{"layer-shell",
                                   OverlayWindowKind::layer_surface,
                                   ClickThrough::input_shape,
                                   PointerSource::kwin_script,
                                   kLockOnly,
                                   GnomeExtension::unused,
                                   ""};
constexpr DesktopParts kGnomeWayland{"gnome-wayland",
                                     OverlayWindowKind::x11_window_past_bottom_edge,
                                     ClickThrough::gnome_extension,
                                     PointerSource::gnome_extension,
                                     kX11Watches,
                                     GnomeExtension::required,
                                     ""};
// Through XWayland on any compositor but GNOME Shell the input shape is not
// handed on, so the overlay would take every click over native windows.
constexpr DesktopParts kXwaylandForced{
    "xwayland-forced",
    OverlayWindowKind::x11_window,
    ClickThrough::none,
    PointerSource::none,
    kNoWatches,
    GnomeExtension::unused,
    "Petalune: the overlay is not shown: through XWayland it would catch clicks over Wayland "
    "windows; unset GDK_BACKEND to use this desktop's layer-shell overlay"};
constexpr DesktopParts kWaylandOther{
    "wayland-other",
    OverlayWindowKind::x11_window,
    ClickThrough::none,
    PointerSource::none,
    kNoWatches,
    GnomeExtension::unused,
    "Petalune: the overlay is not shown: this Wayland desktop offers no way to keep it from "
    "catching clicks (no layer-shell); log in to an X11 session to see it"};

}  // namespace

const DesktopParts& choose_desktop_parts(const SessionFacts& facts) {
  if (!facts.wayland_display) {
    return facts.gnome_shell ? kGnomeXorg : kX11;
  }
  if (facts.layer_shell && !facts.x11_forced) {
    return kLayerShell;
  }
  if (facts.gnome_shell && facts.x11_display) {
    return kGnomeWayland;
  }
  return facts.layer_shell ? kXwaylandForced : kWaylandOther;
}

const char* gdk_backend(OverlayWindowKind window) {
  return window == OverlayWindowKind::layer_surface ? "wayland" : "x11";
}

}  // namespace petalune::gtk
