// Work for the main thread, carried by Grand Central Dispatch's main queue,
// which AppKit's run loop drains (also while a menu is open).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <type_traits>

#include "shell/main_thread_call.hpp"
#include "shell/result.hpp"

namespace petalune::macos {

class MainQueue {
 public:
  static bool is_current();
  void set_loop_running(bool running) { loop_running_ = running; }

  // Runs request on the main thread and waits until it has run; at once when
  // called there. An error when the run loop is not running.
  Status run_and_wait(const std::function<void()>& request);

  // Calls fn on the main thread and gives back its Result; a failure to get
  // there becomes the Result's error.
  template <class Fn>
  auto call(Fn fn) -> std::invoke_result_t<Fn> {
    return call_on_main_thread(*this, std::move(fn));
  }

  // Any thread: runs task on the main thread after delay without waiting for
  // it. Tasks posted with the same delay from one thread keep their order.
  static void post(std::chrono::milliseconds delay, std::function<void()> task);

 private:
  std::atomic<bool> loop_running_ = false;
};

}  // namespace petalune::macos
