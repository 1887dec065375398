// A request carried to the main thread and its Result carried back: the part
// that every backend's main-thread runner shares.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "shell/result.hpp"

namespace petalune {

// Calls fn on the main thread and gives back its Result; at once when called
// there. runner is a backend's main-thread runner: is_current(), and
// run_and_wait(request) -> Status, which fails when the loop cannot run the
// request; that failure becomes the Result's error.
template <class Runner, class Fn>
auto call_on_main_thread(Runner& runner, Fn fn) -> std::invoke_result_t<Fn> {
  using R = std::invoke_result_t<Fn>;
  if (runner.is_current()) {
    return fn();
  }
  std::optional<R> answer;
  Status reached = runner.run_and_wait([&] { answer.emplace(fn()); });
  if (!reached) {
    return reached.error();
  }
  return std::move(*answer);
}

}  // namespace petalune
