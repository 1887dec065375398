// The part of Apple's Core Foundation that the backend uses (types, run loop
// sources, release), declared as Apple documents it. GNUstep has none.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef const void* CFTypeRef;
// Toll-free bridged with NSString, so an ARC bridge cast may turn one into
// the other, as on a Mac.
typedef const struct __attribute__((objc_bridge(NSString))) __CFString* CFStringRef;
typedef struct __CFRunLoop* CFRunLoopRef;
typedef struct __CFRunLoopSource* CFRunLoopSourceRef;
typedef CFStringRef CFRunLoopMode;

#pragma clang assume_nonnull begin

extern const CFRunLoopMode kCFRunLoopDefaultMode;

CFRunLoopRef CFRunLoopGetMain(void);
void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode);
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
void CFRelease(CFTypeRef cf);

#pragma clang assume_nonnull end

#ifdef __cplusplus
}
#endif
