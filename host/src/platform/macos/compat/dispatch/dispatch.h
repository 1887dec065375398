// The part of Grand Central Dispatch the backend uses, declared as Apple's
// SDK does under ARC: dispatch objects are Objective-C objects
// (OS_OBJECT_USE_OBJC), retained and released by ARC alone.
#pragma once

#import <Foundation/Foundation.h>
#include <stdint.h>

NS_ASSUME_NONNULL_BEGIN

@protocol OS_dispatch_object <NSObject>
@end
@protocol OS_dispatch_queue <OS_dispatch_object>
@end
@protocol OS_dispatch_queue_serial <OS_dispatch_queue>
@end
@protocol OS_dispatch_queue_main <OS_dispatch_queue_serial>
@end

typedef NSObject<OS_dispatch_object>* dispatch_object_t;
typedef NSObject<OS_dispatch_queue>* dispatch_queue_t;
typedef NSObject<OS_dispatch_queue_main>* dispatch_queue_main_t;
typedef void (^dispatch_block_t)(void);
typedef uint64_t dispatch_time_t;

#define DISPATCH_TIME_NOW (0ull)
#define DISPATCH_TIME_FOREVER (~0ull)
#define NSEC_PER_SEC 1000000000ull
#define NSEC_PER_MSEC 1000000ull

#ifdef __cplusplus
extern "C" {
#endif
dispatch_queue_main_t dispatch_get_main_queue(void);
dispatch_time_t dispatch_time(dispatch_time_t when, int64_t delta);
void dispatch_async(dispatch_queue_t queue, dispatch_block_t block);
void dispatch_sync(dispatch_queue_t queue, __attribute__((noescape)) dispatch_block_t block);
void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t block);

// Under ARC, Apple's SDK makes manual reference counting of dispatch objects
// an error.
void dispatch_retain(dispatch_object_t object)
    __attribute__((unavailable("dispatch objects are reference-counted by ARC")));
void dispatch_release(dispatch_object_t object)
    __attribute__((unavailable("dispatch objects are reference-counted by ARC")));
#ifdef __cplusplus
}
#endif

NS_ASSUME_NONNULL_END
