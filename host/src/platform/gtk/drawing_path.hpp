// How the overlay's frames reach the screen. WebKitGTK can composite the page
// in its own layers (the composited path) or paint it straight into the
// widget (the non-composited path); GTK can draw the X11 window through a
// back buffer of the window's size for every frame (double-buffered) or
// straight into it (single-buffered). Which of them draws a transparent page
// correctly, and at what cost, depends on the engine's release: chosen once
// at start from the release the program runs with.
#pragma once

#include <optional>
#include <string_view>

#include "desktop_parts.hpp"

namespace petalune::gtk {

enum class DrawingPath {
  composited,       // the engine's layers, GTK's back buffer
  single_buffered,  // the engine's layers, drawn straight into the X11 window
  non_composited,   // the engine paints into the widget, GTK's back buffer
};

struct EngineRelease {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned micro = 0;
};

// The cheapest path that draws this release's transparent page exactly as
// the composited path does, without trails or blank frames.
DrawingPath choose_drawing_path(EngineRelease engine, OverlayWindowKind window);

// The path of the name tests and benchmarks use for it ("composited",
// "single-buffered", "non-composited"); nullopt for another name.
std::optional<DrawingPath> drawing_path_named(std::string_view name);

}  // namespace petalune::gtk
