// Lists the on-screen windows of one process (CGWindowListCopyWindowInfo)
// and checks that they are Petalune's: exactly one window at level 5 whose
// bounds are the main display's, and a window at the status-bar level (the
// status item in the menu bar). Built and run by the hosted-Mac job:
//
//   clang -Wall -Wextra -Werror tests/macos/overlay_windows.c \
//     -framework CoreGraphics -framework CoreFoundation -o overlay_windows
//   ./overlay_windows PID
//
// Prints every window of the process; exits 0 when both are found, 1 when
// not, 2 on a usage error. Window bounds and levels are readable without the
// screen-recording permission; titles may not be, and are not needed.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <stdio.h>
#include <stdlib.h>

// The overlay's window level: above ordinary windows (0), below the menu bar.
enum { kOverlayLevel = 5 };

static int int_value(CFDictionaryRef window, CFStringRef key, int fallback) {
  CFNumberRef number = (CFNumberRef)CFDictionaryGetValue(window, key);
  int value = fallback;
  if (number == NULL || !CFNumberGetValue(number, kCFNumberIntType, &value)) {
    return fallback;
  }
  return value;
}

static int same_rect(CGRect a, CGRect b) {
  return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
         a.size.height == b.size.height;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s PID\n", argv[0]);
    return 2;
  }
  const int pid = atoi(argv[1]);
  const CGRect display = CGDisplayBounds(CGMainDisplayID());
  const int status_level = (int)CGWindowLevelForKey(kCGStatusWindowLevelKey);
  printf("main display: %.0f,%.0f %.0fx%.0f; status-bar level %d\n", display.origin.x,
         display.origin.y, display.size.width, display.size.height, status_level);

  CFArrayRef windows = CGWindowListCopyWindowInfo(
      kCGWindowListOptionOnScreenOnly | kCGWindowListExcludeDesktopElements, kCGNullWindowID);
  if (windows == NULL) {
    fprintf(stderr, "CGWindowListCopyWindowInfo gave no list\n");
    return 1;
  }
  int overlays = 0;
  int overlays_covering_display = 0;
  int status_windows = 0;
  for (CFIndex i = 0; i < CFArrayGetCount(windows); ++i) {
    CFDictionaryRef window = (CFDictionaryRef)CFArrayGetValueAtIndex(windows, i);
    if (int_value(window, kCGWindowOwnerPID, -1) != pid) {
      continue;
    }
    const int layer = int_value(window, kCGWindowLayer, -1);
    CGRect bounds = CGRectNull;
    CFDictionaryRef bounds_dictionary =
        (CFDictionaryRef)CFDictionaryGetValue(window, kCGWindowBounds);
    if (bounds_dictionary == NULL ||
        !CGRectMakeWithDictionaryRepresentation(bounds_dictionary, &bounds)) {
      bounds = CGRectNull;
    }
    printf("window: layer %d, bounds %.0f,%.0f %.0fx%.0f\n", layer, bounds.origin.x,
           bounds.origin.y, bounds.size.width, bounds.size.height);
    if (layer == kOverlayLevel) {
      ++overlays;
      if (same_rect(bounds, display)) {
        ++overlays_covering_display;
      }
    } else if (layer == status_level) {
      ++status_windows;
    }
  }
  CFRelease(windows);

  int ok = 1;
  if (overlays != 1 || overlays_covering_display != 1) {
    fprintf(
        stderr,
        "expected one window at level %d covering the main display; found %d (%d covering it)\n",
        kOverlayLevel, overlays, overlays_covering_display);
    ok = 0;
  }
  if (status_windows < 1) {
    fprintf(stderr, "expected a status-bar window (level %d); found none\n", status_level);
    ok = 0;
  }
  return ok ? 0 : 1;
}
