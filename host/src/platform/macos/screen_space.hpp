// What the shared conversions (geometry/appkit_space.hpp) need from AppKit:
// the primary screen's height, the scale factor under a point, and NSRect in
// and out. Objective-C++ only; main thread only, as all of AppKit's screens.
#pragma once

#import <AppKit/AppKit.h>

#include "geometry/appkit_space.hpp"
#include "shell/result.hpp"

namespace petalune::macos {

// The height in points of the screen that holds the menu bar, whose
// bottom-left corner is AppKit's origin. An error when there is no screen.
Result<double> primary_screen_height();

// The backing scale factor of the screen under a point of AppKit's screen
// space; the primary screen's when the point lies on none.
double scale_factor_at(NSPoint point);

geometry::PointRect point_rect(NSRect rect);
NSRect ns_rect(const geometry::PointRect& rect);

}  // namespace petalune::macos
