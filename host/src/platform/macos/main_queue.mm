#include "main_queue.hpp"

#import <Foundation/Foundation.h>
#import <dispatch/dispatch.h>

namespace petalune::macos {

bool MainQueue::is_current() {
  return [NSThread isMainThread] != NO;
}

Status MainQueue::run_and_wait(const std::function<void()>& request) {
  if (is_current()) {
    request();
    return success();
  }
  if (!loop_running_) {
    return Error{"the run loop is not running"};
  }
  // dispatch_sync returns once the block has run on the main thread, so the
  // block may use the caller's request in place.
  const std::function<void()>* pending = &request;
  dispatch_sync(dispatch_get_main_queue(), ^{
    (*pending)();
  });
  return success();
}

void MainQueue::post(std::chrono::milliseconds delay, std::function<void()> task) {
  // The block keeps its own copy of the task.
  dispatch_block_t block = ^{
    task();
  };
  if (delay.count() <= 0) {
    // The main queue is serial and first-in first-out: the order of posts
    // is the order of runs.
    dispatch_async(dispatch_get_main_queue(), block);
    return;
  }
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(delay).count();
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, nanoseconds), dispatch_get_main_queue(), block);
}

}  // namespace petalune::macos
