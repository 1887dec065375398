// Carries requests from other threads to the GLib main loop on the main
// thread, and lets the caller wait for them.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <type_traits>

#include "shell/main_thread_call.hpp"
#include "shell/result.hpp"

namespace petalune::gtk {

class MainThread {
 public:
  // Called by the thread that is about to run the loop.
  void mark_current() { id_ = std::this_thread::get_id(); }
  void set_loop_running(bool running) { loop_running_ = running; }
  bool is_current() const { return std::this_thread::get_id() == id_; }

  // Runs request on the main thread and waits for it; at once when called
  // there. An error when the loop is not running, or ends before the
  // request could run.
  Status run_and_wait(std::function<void()> request);

  // Calls fn on the main thread and gives back its Result; a failure to get
  // there becomes the Result's error.
  template <class Fn>
  auto call(Fn fn) -> std::invoke_result_t<Fn> {
    return call_on_main_thread(*this, std::move(fn));
  }

  // Any thread: runs task on the main thread after delay without waiting for
  // it. Zero delay goes to the idle queue, which keeps the order of posting.
  static void post(std::chrono::milliseconds delay, std::function<void()> task);

 private:
  std::thread::id id_;
  std::atomic<bool> loop_running_ = false;
};

}  // namespace petalune::gtk
