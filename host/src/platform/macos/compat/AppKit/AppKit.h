// GNUstep's AppKit plus the parts of Apple's AppKit that it lacks, declared
// as Apple documents them.
#pragma once

// GNUstep declares NSApplicationActivationPolicy as a plain NSInteger, so
// any integer would pass; Apple's is an NS_ENUM, which C++ does not make from
// an integer. GNUstep's names are moved aside while its headers are read
// (it uses them only in NSRunningApplication), and Apple's declared below.
#define NSApplicationActivationPolicy GSApplicationActivationPolicy
#define NSApplicationActivationPolicyRegular GSApplicationActivationPolicyRegular
#define NSApplicationActivationPolicyAccessory GSApplicationActivationPolicyAccessory
#define NSApplicationActivationPolicyProhibited GSApplicationActivationPolicyProhibited

#include_next <AppKit/AppKit.h>

#undef NSApplicationActivationPolicy
#undef NSApplicationActivationPolicyRegular
#undef NSApplicationActivationPolicyAccessory
#undef NSApplicationActivationPolicyProhibited

typedef NS_ENUM(NSInteger, NSApplicationActivationPolicy) {
  NSApplicationActivationPolicyRegular,
  NSApplicationActivationPolicyAccessory,
  NSApplicationActivationPolicyProhibited,
};

NS_ASSUME_NONNULL_BEGIN

// NSWindow.level's type. Apple's named levels differ from GNUstep's
// (floating is 3 there, 2 here), which is why the backend writes its
// level as a number.
typedef NSInteger NSWindowLevel;

@interface NSApplication (PetaluneCheckActivationPolicy)
- (NSApplicationActivationPolicy)activationPolicy;
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
@end

// Apple's NSBitmapFormat is an NS_OPTIONS type; GNUstep's is a C enum with
// the pre-10.12 names. Combining flags therefore needs a cast here, which
// is valid on a Mac too.
static const NSBitmapFormat NSBitmapFormatAlphaFirst = NSAlphaFirstBitmapFormat;
static const NSBitmapFormat NSBitmapFormatAlphaNonpremultiplied =
    NSAlphaNonpremultipliedBitmapFormat;

static const NSCompositingOperation NSCompositingOperationCopy = NSCompositeCopy;
static const NSCompositingOperation NSCompositingOperationSourceOver = NSCompositeSourceOver;

@interface NSStatusItem (PetaluneCheckButton)
@property(readonly, strong, nullable) NSStatusBarButton* button API_AVAILABLE(macos(10.10));
@end

// `template` is a C++ keyword, so Objective-C++ reaches the property through
// its accessor methods only.
@interface NSImage (PetaluneCheckTemplate)
- (BOOL)isTemplate;
- (void)setTemplate:(BOOL)isTemplate;
@end

@interface NSScreen (PetaluneCheckName)
@property(readonly, copy) NSString* localizedName API_AVAILABLE(macos(10.15));
@end

// GNUstep types menu items as id<NSMenuItem>; Apple returns NSMenuItem.
@interface NSMenuItem (PetaluneCheckSeparator)
+ (NSMenuItem*)separatorItem;
@end

NS_ASSUME_NONNULL_END
