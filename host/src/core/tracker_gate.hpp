// Holds the cursor tracker while the overlay is off the screen. Nothing of
// the page shows then, so the tracker makes no reads at all (each read wakes
// the main thread); the moment the overlay is shown again, the tracker makes
// a pass at once, so the page's first frame sees where the pointer is now.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace petalune {

class TrackerGate {
 public:
  // Any thread: whether the overlay is on the screen now. Starts shown.
  void set_shown(bool shown);

  // Tracker thread: returns at once while the overlay is shown, otherwise
  // when it is shown again.
  void wait_until_shown();

  // Tracker thread: the pause after a pass. Ends after `pause`, or earlier
  // when the overlay was hidden or shown meanwhile: hidden, the tracker goes
  // on to wait_until_shown; hidden and shown again, it reads at once.
  void pause_after_pass(std::chrono::milliseconds pause);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool shown_ = true;
  std::uint64_t changes_ = 0;
};

}  // namespace petalune
