// A stand-in for a backend's main loop: posted tasks wait on a queue, with a
// clock of their own, until the test runs them. Posting is safe from any
// thread; running happens on the thread that calls run_due or advance.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "bridge/page_mailbox.hpp"

namespace petalune::bridge::testing {

class ManualMainThread {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // Starts well away from the clock's zero, as a real steady clock does.
  TimePoint now() const {
    std::lock_guard lock(mutex_);
    return now_;
  }

  PostToMainThread poster() {
    return [this](std::chrono::milliseconds delay, std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back({now_ + delay, next_sequence_++, std::move(task)});
    };
  }
  SteadyClock clock() {
    return [this] { return now(); };
  }

  // Runs every task that is due, earliest first and in posting order among
  // equals, including tasks that those tasks post and that are due as well.
  // Gives back how many ran.
  int run_due() {
    int ran = 0;
    while (std::optional<std::function<void()>> task = take_due()) {
      (*task)();
      ++ran;
    }
    return ran;
  }

  // Moves the clock on, then runs what has become due.
  int advance(std::chrono::milliseconds step) {
    {
      std::lock_guard lock(mutex_);
      now_ += step;
    }
    return run_due();
  }

  // How long until the earliest waiting task is due; nullopt when none waits.
  std::optional<std::chrono::milliseconds> next_delay() const {
    std::lock_guard lock(mutex_);
    const Task* earliest = find_earliest();
    if (earliest == nullptr) {
      return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(earliest->due - now_);
  }

 private:
  struct Task {
    TimePoint due;
    std::uint64_t sequence;
    std::function<void()> run;
  };

  const Task* find_earliest() const {
    const Task* earliest = nullptr;
    for (const Task& task : tasks_) {
      if (earliest == nullptr || task.due < earliest->due ||
          (task.due == earliest->due && task.sequence < earliest->sequence)) {
        earliest = &task;
      }
    }
    return earliest;
  }

  std::optional<std::function<void()>> take_due() {
    std::lock_guard lock(mutex_);
    const Task* earliest = find_earliest();
    if (earliest == nullptr || earliest->due > now_) {
      return std::nullopt;
    }
    auto it = tasks_.begin() + (earliest - tasks_.data());
    std::function<void()> run = std::move(it->run);
    tasks_.erase(it);
    return run;
  }

  mutable std::mutex mutex_;
  TimePoint now_ = TimePoint() + std::chrono::hours(1000);
  std::uint64_t next_sequence_ = 0;
  std::vector<Task> tasks_;
};

}  // namespace petalune::bridge::testing
