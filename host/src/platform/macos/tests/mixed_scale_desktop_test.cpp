// A Retina screen (scale 2) beside a plain monitor (scale 1): the overlay is
// laid over one of them as the set-up step does it, and the tracker turns the
// pointer into a page position from the backend's three answers. Wherever
// the pointer is, the page must get its place in points from the window's
// top-left corner: inside the window on the overlay's screen, outside it on
// the other one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appkit_space.hpp"
#include "core/tracker.hpp"

namespace petalune::geometry {
namespace {

struct Screen {
  PointRect frame;
  double scale;
};

// AppKit lists the primary screen (the menu bar's, AppKit's origin) first.
struct Desktop {
  std::string name;
  std::vector<Screen> screens;
  double primary_height() const { return screens.front().frame.height; }
};

// The Retina laptop is the primary screen; the monitor stands to its right,
// bottoms aligned, so its top is higher than the laptop's.
const Desktop kLaptopThenMonitor{"laptop primary, monitor to its right",
                                 {{{0, 0, 1440, 900}, 2}, {{1440, 0, 1920, 1080}, 1}}};
// The monitor is the primary screen; the laptop stands to its left, lower down.
const Desktop kMonitorThenLaptop{"monitor primary, laptop to its left",
                                 {{{0, 0, 1920, 1080}, 1}, {{-1440, -200, 1440, 900}, 2}}};

// What the backend does for an overlay on `screen`: the window first gets the
// configured 1920 x 1080 points, then the set-up step moves it to the
// display's position and gives it the display's size, both in the window's
// device pixels. Returns the window's frame.
PointRect overlay_frame(const Desktop& desktop, const Screen& screen) {
  const DeviceSpace window_space{desktop.primary_height(), screen.scale};
  const Display display = display_from_screen(screen.frame, desktop.primary_height(), screen.scale);
  const PointRect created{300, 120, 1920, 1080};
  const PointRect moved = frame_at_device_position(created, display.position, window_space);
  return frame_with_device_size(moved, display.size, screen.scale);
}

struct PointerCase {
  const Desktop* desktop;
  int overlay_screen;  // index into the desktop's screens
  PointPosition pointer;
  bool on_overlay_screen;
  double page_x;  // expected, in points from the window's top-left corner
  double page_y;
};

TEST(MixedScaleDesktop, ThePointerReachesThePageInPointsFromTheWindowOnEitherScreen) {
  const PointerCase cases[] = {
      // Overlay on the Retina laptop.
      {&kLaptopThenMonitor, 0, {700, 450}, true, 700, 450},
      {&kLaptopThenMonitor, 0, {2000, 500}, false, 2000, 400},
      {&kLaptopThenMonitor, 0, {2000.5, 500.25}, false, 2000.5, 399.75},
      {&kMonitorThenLaptop, 1, {-700, 300}, true, 740, 400},
      {&kMonitorThenLaptop, 1, {100, 900}, false, 1540, -200},
      // Overlay on the plain monitor.
      {&kLaptopThenMonitor, 1, {2000, 500}, true, 560, 580},
      {&kLaptopThenMonitor, 1, {700, 450}, false, -740, 630},
      {&kLaptopThenMonitor, 1, {1439.5, 899}, false, -0.5, 181},
      {&kMonitorThenLaptop, 0, {100, 900}, true, 100, 180},
      {&kMonitorThenLaptop, 0, {-700, 300}, false, -700, 780},
  };
  for (const PointerCase& c : cases) {
    const Desktop& desktop = *c.desktop;
    const Screen& screen = desktop.screens.at(static_cast<std::size_t>(c.overlay_screen));
    SCOPED_TRACE(desktop.name + ", overlay on screen " + std::to_string(c.overlay_screen) +
                 ", pointer at " + std::to_string(c.pointer.x) + "," + std::to_string(c.pointer.y));
    const PointRect window = overlay_frame(desktop, screen);
    ASSERT_EQ(window, screen.frame);

    // The backend's three answers to the tracker, all in the window's space.
    const DeviceSpace window_space{desktop.primary_height(), screen.scale};
    const CursorPosition cursor = cursor_in_device_pixels(c.pointer, window_space);
    const DevicePosition origin = top_left_in_device_pixels(window, window_space);
    const auto [x, y] = page_position(cursor, origin, screen.scale);

    EXPECT_DOUBLE_EQ(x, c.page_x);
    EXPECT_DOUBLE_EQ(y, c.page_y);
    const bool inside = x >= 0 && x < window.width && y >= 0 && y < window.height;
    EXPECT_EQ(inside, c.on_overlay_screen);
  }
}

// After the displays changed the overlay may stand on a screen of another
// scale than the one it must now cover (its own was unplugged, so the main
// screen). The backend gives that screen as a Display in the window's space
// and moves and sizes the window in it: the window lands on the new screen's
// frame exactly, whichever scale each has.
TEST(MixedScaleDesktop, TheOverlayCoversAScreenOfAnotherScaleExactly) {
  for (const Desktop* desktop : {&kLaptopThenMonitor, &kMonitorThenLaptop}) {
    for (std::size_t from = 0; from < 2; ++from) {
      const Screen& old_screen = desktop->screens.at(from);
      const Screen& new_screen = desktop->screens.at(1 - from);
      SCOPED_TRACE(desktop->name + ", from screen " + std::to_string(from));
      const DeviceSpace window_space{desktop->primary_height(), old_screen.scale};
      const Display display =
          display_from_screen(new_screen.frame, desktop->primary_height(), window_space.scale);
      const PointRect moved =
          frame_at_device_position(old_screen.frame, display.position, window_space);
      EXPECT_EQ(frame_with_device_size(moved, display.size, window_space.scale), new_screen.frame);
    }
  }
}

}  // namespace
}  // namespace petalune::geometry
