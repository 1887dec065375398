// AppKit's screen space against the shell's device pixels, on an arrangement
// of three screens: a primary of 1440 x 900 points, a screen above it and a
// screen to its left.
#include "appkit_space.hpp"

#include <gtest/gtest.h>

namespace petalune::geometry {
namespace {

constexpr double kPrimaryHeight = 900;

struct ScreenCase {
  const char* name;
  PointRect frame;
  double scale;
  DevicePosition position;
  DeviceSize size;
};

const ScreenCase kScreens[] = {
    {"primary at scale 2", {0, 0, 1440, 900}, 2, {0, 0}, {2880, 1800}},
    {"primary at scale 1", {0, 0, 1440, 900}, 1, {0, 0}, {1440, 900}},
    {"above the primary", {-200, 900, 1920, 1080}, 1, {-200, -1080}, {1920, 1080}},
    {"above the primary at scale 2", {240, 900, 960, 540}, 2, {480, -1080}, {1920, 1080}},
    {"left of the primary, bottoms aligned", {-1440, 0, 1440, 900}, 1, {-1440, 0}, {1440, 900}},
    {"left of the primary, lower down", {-1280, -300, 1280, 800}, 2, {-2560, 800}, {2560, 1600}},
};

TEST(AppKitSpace, ScreensBecomeDisplaysAtTheirTopLeftCorner) {
  for (const ScreenCase& c : kScreens) {
    SCOPED_TRACE(c.name);
    const Display display = display_from_screen(c.frame, kPrimaryHeight, c.scale);
    EXPECT_EQ(display.position, c.position);
    EXPECT_EQ(display.size, c.size);
    EXPECT_EQ(display.scale_factor, c.scale);
    EXPECT_EQ(top_left_in_device_pixels(c.frame, {kPrimaryHeight, c.scale}), c.position);
  }
}

TEST(AppKitSpace, LayingTheOverlayOverADisplayGivesTheScreensFrame) {
  // What the set-up step does: the position first, then the size, both in
  // the display's device pixels, starting from the configured 1920 x 1080.
  const PointRect created{300, 120, 1920, 1080};
  for (const ScreenCase& c : kScreens) {
    SCOPED_TRACE(c.name);
    const Display display = display_from_screen(c.frame, kPrimaryHeight, c.scale);
    const PointRect moved =
        frame_at_device_position(created, display.position, {kPrimaryHeight, c.scale});
    EXPECT_EQ(moved.width, created.width);
    EXPECT_EQ(moved.height, created.height);
    EXPECT_EQ(frame_with_device_size(moved, display.size, c.scale), c.frame);
  }
}

TEST(AppKitSpace, TheMouseLocationFlipsAndScales) {
  struct Case {
    PointPosition location;
    double scale;
    double x;
    double y;
  };
  const Case cases[] = {
      {{150, 850}, 2, 300, 100},          // near the primary's top-left
      {{0, 900}, 1, 0, 0},                // its top-left corner itself
      {{1439.5, 0.25}, 2, 2879, 1799.5},  // fractions are kept
      {{-1000, 880}, 1, -1000, 20},       // on the screen to the left
      {{100, 1900}, 1, 100, -1000},       // on the screen above
  };
  for (const Case& c : cases) {
    const CursorPosition cursor = cursor_in_device_pixels(c.location, {kPrimaryHeight, c.scale});
    EXPECT_DOUBLE_EQ(cursor.x, c.x) << c.location.x << "," << c.location.y;
    EXPECT_DOUBLE_EQ(cursor.y, c.y) << c.location.x << "," << c.location.y;
  }
}

TEST(AppKitSpace, ADevicePositionSurvivesTheTripThroughAFrame) {
  const PointRect current{17, 33, 1440, 900};
  for (double scale : {1.0, 2.0, 1.5, 3.0}) {
    for (DevicePosition position :
         {DevicePosition{0, 0}, DevicePosition{-1440, 0}, DevicePosition{-2561, -1081},
          DevicePosition{1, 1799}, DevicePosition{12345, -7}}) {
      const DeviceSpace space{kPrimaryHeight, scale};
      const PointRect frame = frame_at_device_position(current, position, space);
      EXPECT_EQ(top_left_in_device_pixels(frame, space), position)
          << "scale " << scale << " at " << position.x << "," << position.y;
    }
  }
}

TEST(AppKitSpace, ResizingKeepsTheTopLeftCorner) {
  const PointRect current{-700, 250, 1920, 1080};
  const PointRect resized = frame_with_device_size(current, {2000, 1000}, 2);
  EXPECT_EQ(resized, (PointRect{-700, 830, 1000, 500}));
  EXPECT_EQ(top_left_in_device_pixels(resized, {kPrimaryHeight, 2}),
            top_left_in_device_pixels(current, {kPrimaryHeight, 2}));
}

TEST(AppKitSpace, EdgesBetweenPixelsGoToTheNearestHalvesAwayFromZero) {
  struct Case {
    PointRect frame;
    DevicePosition position;
  };
  const Case cases[] = {
      {{10.4, 0, 10, 899.6}, {21, 1}},       // 20.8, 0.8: nearest, not truncated
      {{-10.4, 0, 10, 899.6}, {-21, 1}},     // -20.8 the same way below zero
      {{10.25, 0, 10, 899.75}, {21, 1}},     // 20.5, 0.5: halves away from zero
      {{-10.25, 0, 10, 900.25}, {-21, -1}},  // -20.5, -0.5
  };
  for (const Case& c : cases) {
    EXPECT_EQ(top_left_in_device_pixels(c.frame, {kPrimaryHeight, 2}), c.position)
        << c.frame.x << "," << c.frame.y;
  }
}

}  // namespace
}  // namespace petalune::geometry
