// GNUstep's Foundation, brought closer to Apple's where the backend notices.
#pragma once

#include_next <Foundation/Foundation.h>

// Apple defines YES and NO as the literals __objc_yes and __objc_no, which
// boxed expressions such as @NO need; GNUstep's are plain (BOOL)1 and 0.
#undef YES
#undef NO
#define YES __objc_yes
#define NO __objc_no

// Apple marks methods a class withdraws (such as a plain init) unavailable,
// so calling one is an error; GNUstep's macro expands to nothing.
#undef NS_UNAVAILABLE
#define NS_UNAVAILABLE __attribute__((unavailable))

// Apple's availability markup, API_AVAILABLE(macos(12.0)) or with more
// platforms, as clang's availability attribute: the check parses for macOS
// at the bundle's deployment target, so a use of newer API outside an
// @available check is an error, as in the real build. Only the macOS
// version matters here; the other platforms' are dropped.
#undef API_AVAILABLE
#define PETALUNE_AVAILABLE_macos(version) __attribute__((availability(macos, introduced = version)))
#define PETALUNE_AVAILABLE_ios(version)
#define PETALUNE_AVAILABLE_1(a) PETALUNE_AVAILABLE_##a
#define PETALUNE_AVAILABLE_2(a, b) PETALUNE_AVAILABLE_##a PETALUNE_AVAILABLE_##b
#define PETALUNE_AVAILABLE_PICK(_1, _2, name, ...) name
#define API_AVAILABLE(...) \
  PETALUNE_AVAILABLE_PICK(__VA_ARGS__, PETALUNE_AVAILABLE_2, PETALUNE_AVAILABLE_1)(__VA_ARGS__)

#import <CoreGraphics/CoreGraphics.h>

// Low Power Mode on the Mac (macOS 12), which GNUstep does not know.
@interface NSProcessInfo (PetaluneLowPowerMode)
@property(readonly, getter=isLowPowerModeEnabled) BOOL lowPowerModeEnabled API_AVAILABLE(macos(12.0));
@end
// Posted, on no particular thread, when Low Power Mode is turned on or off.
extern NSNotificationName const NSProcessInfoPowerStateDidChangeNotification
    API_AVAILABLE(macos(12.0));
