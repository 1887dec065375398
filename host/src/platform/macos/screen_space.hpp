// What the conversions in appkit_space.hpp need from AppKit:
// the primary screen's height, the device-pixel space of a window, and NSRect
// in and out. Objective-C++ only; main thread only, as all of AppKit's screens.
#pragma once

#import <AppKit/AppKit.h>

#include "appkit_space.hpp"
#include "shell/result.hpp"

namespace petalune::macos {

// The height in points of the screen that holds the menu bar, whose
// bottom-left corner is AppKit's origin. An error when there is no screen.
Result<double> primary_screen_height();

// The device-pixel space of a window: the primary screen's height and the
// window's own backing scale factor, for every point of the desktop (the
// pointer on another screen included). Without a window, the primary
// screen's factor. An error when there is no screen.
Result<geometry::DeviceSpace> device_space_of(NSWindow* _Nullable window);

geometry::PointRect point_rect(NSRect rect);
NSRect ns_rect(const geometry::PointRect& rect);

}  // namespace petalune::macos
