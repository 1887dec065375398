// Stands in for the application the user works in: a window with a text
// field that makes itself the active application and its window the key
// window, then every half second writes to STATUS_FILE whether it still is
// active, whether its window is key, and what has been typed into the field.
// Built and run by tests/macos/run-app.sh on the hosted Mac:
//
//   clang -fobjc-arc -mmacosx-version-min=11.0 -Wall -Wextra -Werror \
//     tests/macos/key_catcher.m -framework AppKit -o key_catcher
//   ./key_catcher STATUS_FILE
#import <AppKit/AppKit.h>

#include <stdio.h>

int main(int argc, const char* argv[]) {
  @autoreleasepool {
    if (argc != 2) {
      fprintf(stderr, "usage: %s STATUS_FILE\n", argv[0]);
      return 2;
    }
    NSString* status_path = [NSString stringWithUTF8String:argv[1]];
    NSApplication* application = [NSApplication sharedApplication];
    [application setActivationPolicy:NSApplicationActivationPolicyRegular];

    NSWindow* window =
        [[NSWindow alloc] initWithContentRect:NSMakeRect(200, 200, 480, 120)
                                    styleMask:NSWindowStyleMaskTitled
                                      backing:NSBackingStoreBuffered
                                        defer:NO];
    [window setTitle:@"Petalune keyboard test"];
    NSTextField* field = [[NSTextField alloc] initWithFrame:NSMakeRect(20, 48, 440, 24)];
    [[window contentView] addSubview:field];
    [window makeKeyAndOrderFront:nil];
    [window makeFirstResponder:field];
    // Started from a shell, not from the Dock: it asks to come forward.
    [application activateIgnoringOtherApps:YES];

    [NSTimer scheduledTimerWithTimeInterval:0.5
                                    repeats:YES
                                      block:^(NSTimer*) {
                                        NSString* status = [NSString
                                            stringWithFormat:@"active=%d key=%d text=%@\n",
                                                             [application isActive] ? 1 : 0,
                                                             [window isKeyWindow] ? 1 : 0,
                                                             [field stringValue]];
                                        [status writeToFile:status_path
                                                 atomically:YES
                                                   encoding:NSUTF8StringEncoding
                                                      error:NULL];
                                      }];
    [application run];
  }
  return 0;
}
