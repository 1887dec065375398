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

// Apple's availability markup. Clang ignores macOS availability when the
// target is Linux, so the check cannot tell guarded from unguarded uses.
#ifndef API_AVAILABLE
#define API_AVAILABLE(...)
#endif

#import <CoreGraphics/CoreGraphics.h>
