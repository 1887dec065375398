// Changes the main display's resolution, as a user does in System Settings,
// so that the hosted-Mac job can see the overlay follow it. Built and run by
// tests/macos/run-app.sh:
//
//   clang -Wall -Wextra -Werror tests/macos/display_mode.c \
//     -framework CoreGraphics -framework CoreFoundation -o display_mode
//   ./display_mode switch        another size; prints "MODE_ID WIDTHxHEIGHT",
//                                the mode it left and the new size in points
//   ./display_mode restore ID    back to the mode with that id
//
// Exits 3 when the display offers no usable mode of another size (a virtual
// display may have one only), 1 when the change fails, 2 on a usage error.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int set_mode(CGDirectDisplayID display, CGDisplayModeRef mode) {
  const CGError error = CGDisplaySetDisplayMode(display, mode, NULL);
  if (error != kCGErrorSuccess) {
    fprintf(stderr, "CGDisplaySetDisplayMode failed: %d\n", (int)error);
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  const CGDirectDisplayID display = CGMainDisplayID();
  CGDisplayModeRef current = CGDisplayCopyDisplayMode(display);
  CFArrayRef modes = CGDisplayCopyAllDisplayModes(display, NULL);
  if (current == NULL || modes == NULL) {
    fprintf(stderr, "the main display reports no modes\n");
    return 1;
  }
  int status = 2;
  if (argc == 2 && strcmp(argv[1], "switch") == 0) {
    status = 3;
    for (CFIndex i = 0; i < CFArrayGetCount(modes); ++i) {
      CGDisplayModeRef mode = (CGDisplayModeRef)CFArrayGetValueAtIndex(modes, i);
      if (!CGDisplayModeIsUsableForDesktopGUI(mode) ||
          (CGDisplayModeGetWidth(mode) == CGDisplayModeGetWidth(current) &&
           CGDisplayModeGetHeight(mode) == CGDisplayModeGetHeight(current))) {
        continue;
      }
      status = set_mode(display, mode);
      if (status == 0) {
        printf("%d %zux%zu\n", CGDisplayModeGetIODisplayModeID(current),
               CGDisplayModeGetWidth(mode), CGDisplayModeGetHeight(mode));
      }
      break;
    }
    if (status == 3) {
      fprintf(stderr, "the main display offers no usable mode of another size\n");
    }
  } else if (argc == 3 && strcmp(argv[1], "restore") == 0) {
    const int wanted = atoi(argv[2]);
    status = 1;
    for (CFIndex i = 0; i < CFArrayGetCount(modes); ++i) {
      CGDisplayModeRef mode = (CGDisplayModeRef)CFArrayGetValueAtIndex(modes, i);
      if (CGDisplayModeGetIODisplayModeID(mode) == wanted) {
        status = set_mode(display, mode);
        break;
      }
    }
  } else {
    fprintf(stderr, "usage: %s switch | restore MODE_ID\n", argv[0]);
  }
  CFRelease(modes);
  CGDisplayModeRelease(current);
  return status;
}
