// Which drawing path each engine release and kind of window gets: the
// non-composited path from the first release that clears a transparent
// page's old frames without compositing, for the plain X11 window only.
#include "drawing_path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace petalune::gtk {
namespace {

struct PathCase {
  std::string name;
  EngineRelease engine;
  OverlayWindowKind window;
  DrawingPath path;
};

TEST(DrawingPath, NonCompositedFromTheReleaseThatClearsWithoutItForThePlainX11Window) {
  const std::vector<PathCase> cases = {
      {"Debian 12's 2.50 leaves trails", {2, 50, 6}, OverlayWindowKind::x11_window,
       DrawingPath::composited},
      {"2.52 came before the fix", {2, 52, 9}, OverlayWindowKind::x11_window,
       DrawingPath::composited},
      {"2.54 before the release measured", {2, 54, 2}, OverlayWindowKind::x11_window,
       DrawingPath::composited},
      {"Debian 13's 2.54.3", {2, 54, 3}, OverlayWindowKind::x11_window,
       DrawingPath::non_composited},
      {"a later micro release", {2, 54, 10}, OverlayWindowKind::x11_window,
       DrawingPath::non_composited},
      {"a later minor release", {2, 56, 0}, OverlayWindowKind::x11_window,
       DrawingPath::non_composited},
      {"a later major release", {3, 0, 0}, OverlayWindowKind::x11_window,
       DrawingPath::non_composited},
      {"GNOME's taller X11 window", {2, 54, 3}, OverlayWindowKind::x11_window_past_bottom_edge,
       DrawingPath::composited},
      {"a Wayland layer surface", {2, 54, 3}, OverlayWindowKind::layer_surface,
       DrawingPath::composited},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(choose_drawing_path(c.engine, c.window), c.path) << c.name;
  }
}

TEST(DrawingPath, TheNamesTestsUse) {
  EXPECT_EQ(drawing_path_named("composited"), DrawingPath::composited);
  EXPECT_EQ(drawing_path_named("single-buffered"), DrawingPath::single_buffered);
  EXPECT_EQ(drawing_path_named("non-composited"), DrawingPath::non_composited);
  EXPECT_EQ(drawing_path_named("Composited"), std::nullopt);
  EXPECT_EQ(drawing_path_named(""), std::nullopt);
}

}  // namespace
}  // namespace petalune::gtk
