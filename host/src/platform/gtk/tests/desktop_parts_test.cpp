#include "desktop_parts.hpp"

#include <gtest/gtest.h>

#include <string>

namespace petalune::gtk {
namespace {

struct Case {
  const char* what;
  SessionFacts facts;
  const char* expected;  // the row's name
  OverlayWindowKind window;
  ClickThrough clicks;
  PointerSource pointer;
};

using enum OverlayWindowKind;
constexpr auto kShape = ClickThrough::input_shape;
constexpr auto kNoClickThrough = ClickThrough::none;

// Every session kind we meet, and what a user there must get: never an
// overlay that the compositor would hand clicks to.
const Case kCases[] = {
    {"X11 session", {.x11_display = true}, "x11", x11_window, kShape, PointerSource::gdk},
    {"X11 session of GNOME on Xorg",
     {.x11_display = true, .gnome_shell = true},
     "gnome-xorg",
     x11_window_past_bottom_edge,
     kShape,
     PointerSource::gdk},
    {"sway or KWin on Wayland",
     {.x11_display = true, .wayland_display = true, .layer_shell = true},
     "layer-shell",
     layer_surface,
     kShape,
     PointerSource::kwin_script},
    {"layer-shell without XWayland",
     {.wayland_display = true, .layer_shell = true},
     "layer-shell",
     layer_surface,
     kShape,
     PointerSource::kwin_script},
    {"GNOME Shell on Wayland",
     {.x11_display = true, .wayland_display = true, .gnome_shell = true},
     "gnome-wayland",
     x11_window_past_bottom_edge,
     ClickThrough::gnome_extension,
     PointerSource::gnome_extension},
    {"GNOME Shell on Wayland, X11 asked for",
     {.x11_display = true, .wayland_display = true, .gnome_shell = true, .x11_forced = true},
     "gnome-wayland",
     x11_window_past_bottom_edge,
     ClickThrough::gnome_extension,
     PointerSource::gnome_extension},
    {"GNOME Shell on Wayland without XWayland",
     {.wayland_display = true, .gnome_shell = true},
     "wayland-other",
     x11_window,
     kNoClickThrough,
     PointerSource::none},
    {"layer-shell desktop with X11 asked for",
     {.x11_display = true, .wayland_display = true, .layer_shell = true, .x11_forced = true},
     "xwayland-forced",
     x11_window,
     kNoClickThrough,
     PointerSource::none},
    {"Wayland desktop with neither layer-shell nor GNOME",
     {.x11_display = true, .wayland_display = true},
     "wayland-other",
     x11_window,
     kNoClickThrough,
     PointerSource::none},
};

TEST(DesktopParts, EachSessionGetsAnOverlayThatLetsClicksThroughOrNone) {
  for (const Case& c : kCases) {
    const DesktopParts& parts = choose_desktop_parts(c.facts);
    EXPECT_STREQ(parts.name, c.expected) << c.what;
    EXPECT_EQ(parts.window, c.window) << c.what;
    EXPECT_EQ(parts.clicks, c.clicks) << c.what;
    EXPECT_EQ(parts.pointer, c.pointer) << c.what;
  }
}

TEST(DesktopParts, EveryRowHoldsTogether) {
  for (const Case& c : kCases) {
    const DesktopParts& parts = choose_desktop_parts(c.facts);
    // The user hears why exactly when no overlay is shown.
    EXPECT_EQ(std::string(parts.note).empty(), parts.clicks != ClickThrough::none) << c.what;
    // What needs the extension waits for it; without it the overlay would
    // catch clicks, or its pointer would never come.
    if (parts.clicks == ClickThrough::gnome_extension ||
        parts.pointer == PointerSource::gnome_extension) {
      EXPECT_EQ(parts.extension, GnomeExtension::required) << c.what;
    }
  }
}

TEST(DesktopParts, TheNoteForAForcedX11BackendNamesTheWayBack) {
  const SessionFacts forced{
      .x11_display = true, .wayland_display = true, .layer_shell = true, .x11_forced = true};
  const DesktopParts& parts = choose_desktop_parts(forced);
  EXPECT_NE(std::string(parts.note).find("GDK_BACKEND"), std::string::npos) << parts.note;
}

}  // namespace
}  // namespace petalune::gtk
