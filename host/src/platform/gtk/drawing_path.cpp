#include "drawing_path.hpp"

#include <array>
#include <utility>

namespace petalune::gtk {
namespace {

constexpr std::array<std::pair<DrawingPath, std::string_view>, 3> kNames{{
    {DrawingPath::composited, "composited"},
    {DrawingPath::single_buffered, "single-buffered"},
    {DrawingPath::non_composited, "non-composited"},
}};

// The first release found to paint a transparent page without trails when
// compositing is off (WebKitGTK 2.50 copies each partial update over the
// last frame instead of replacing it), measured on Debian 13's 2.54.3.
constexpr EngineRelease kClearsWithoutCompositing{2, 54, 3};

bool at_least(EngineRelease release, EngineRelease first) {
  if (release.major != first.major) {
    return release.major > first.major;
  }
  if (release.minor != first.minor) {
    return release.minor > first.minor;
  }
  return release.micro >= first.micro;
}

}  // namespace

DrawingPath choose_drawing_path(EngineRelease engine, OverlayWindowKind window) {
  // Painting the page straight into the widget saves the engine's layers and
  // their compositing, most of a frame's CPU under software rendering. The
  // single-buffered window is never chosen: GTK clears it before the page is
  // painted into it, and a compositor shows that blank window now and then.
  // Measured with the plain X11 window under an X compositor only: GNOME's
  // window (which mutter paints through the extension's clone) and a Wayland
  // layer surface stay composited.
  if (window == OverlayWindowKind::x11_window && at_least(engine, kClearsWithoutCompositing)) {
    return DrawingPath::non_composited;
  }
  return DrawingPath::composited;
}

std::optional<DrawingPath> drawing_path_named(std::string_view name) {
  for (const auto& [each, each_name] : kNames) {
    if (each_name == name) {
      return each;
    }
  }
  return std::nullopt;
}

}  // namespace petalune::gtk
