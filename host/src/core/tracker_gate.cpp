#include "core/tracker_gate.hpp"

namespace petalune {

void TrackerGate::set_shown(bool shown) {
  {
    std::lock_guard lock(mutex_);
    if (shown == shown_)
      return;
    shown_ = shown;
    ++changes_;
  }
  changed_.notify_all();
}

void TrackerGate::wait_until_shown() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return shown_; });
}

void TrackerGate::pause_after_pass(std::chrono::milliseconds pause) {
  std::unique_lock lock(mutex_);
  const std::uint64_t seen = changes_;
  changed_.wait_for(lock, pause, [&] { return changes_ != seen; });
}

}  // namespace petalune
