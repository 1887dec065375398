#include "session/overlay_host.hpp"

#include <gtest/gtest.h>

namespace petalune::session {
namespace {

struct Case {
  const char* what;
  SessionFacts facts;
  OverlayHost expected;
};

// Every session kind we meet, and what a user there must get: never an
// overlay that the compositor would hand clicks to.
const Case kCases[] = {
    {"X11 session", {.x11_display = true}, OverlayHost::x11},
    {"X11 session of GNOME on Xorg", {.x11_display = true, .gnome_shell = true}, OverlayHost::x11},
    {"sway or KWin on Wayland",
     {.x11_display = true, .wayland_display = true, .layer_shell = true},
     OverlayHost::layer_shell},
    {"layer-shell without XWayland",
     {.wayland_display = true, .layer_shell = true},
     OverlayHost::layer_shell},
    {"GNOME Shell on Wayland",
     {.x11_display = true, .wayland_display = true, .gnome_shell = true},
     OverlayHost::gnome_xwayland},
    {"GNOME Shell on Wayland, X11 asked for",
     {.x11_display = true, .wayland_display = true, .gnome_shell = true, .x11_forced = true},
     OverlayHost::gnome_xwayland},
    {"GNOME Shell on Wayland without XWayland",
     {.wayland_display = true, .gnome_shell = true},
     OverlayHost::unavailable},
    {"layer-shell desktop with X11 asked for",
     {.x11_display = true, .wayland_display = true, .layer_shell = true, .x11_forced = true},
     OverlayHost::unavailable},
    {"Wayland desktop with neither layer-shell nor GNOME",
     {.x11_display = true, .wayland_display = true},
     OverlayHost::unavailable},
};

TEST(OverlayHost, EachSessionGetsAnOverlayThatLetsClicksThroughOrNone) {
  for (const Case& c : kCases) {
    const OverlayChoice choice = choose_overlay_host(c.facts);
    EXPECT_EQ(choice.host, c.expected) << c.what << ": got " << overlay_host_name(choice.host);
    // The user hears why exactly when no overlay is shown.
    EXPECT_EQ(choice.note.empty(), choice.host != OverlayHost::unavailable) << c.what;
  }
}

TEST(OverlayHost, TheNoteForAForcedX11BackendNamesTheWayBack) {
  const OverlayChoice choice = choose_overlay_host(
      {.x11_display = true, .wayland_display = true, .layer_shell = true, .x11_forced = true});
  EXPECT_NE(choice.note.find("GDK_BACKEND"), std::string::npos) << choice.note;
}

}  // namespace
}  // namespace petalune::session
