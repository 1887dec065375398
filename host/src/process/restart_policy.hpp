// What the supervising parent does when the overlay process ends: pure
// decisions, kept apart from fork and wait so they can be tested alone.
#pragma once

#include <chrono>
#include <variant>

namespace petalune::process {

// How one overlay process ended, as the parent saw it.
struct ChildEnd {
  // Exactly one of the two is set: the exit status, or the signal that ended it.
  int exit_status = 0;
  int signal = 0;
  // The child wrote a fatal start-up report before it ended.
  bool reported_fatal = false;
  std::chrono::steady_clock::duration lifetime{};
};

// The parent ends with the child's exit status.
struct EndWithStatus {
  int status;
};
// The parent ends by the same signal (a start-up failure the child already
// reported, or a request to end such as SIGTERM).
struct EndWithSignal {
  int signal;
};
// Start another overlay process after the delay.
struct RestartAfter {
  std::chrono::milliseconds delay;
};
// Too many crashes in a row right after starting: stop trying.
struct GiveUp {
  int crashes;
};
using Decision = std::variant<EndWithStatus, EndWithSignal, RestartAfter, GiveUp>;

struct RestartTimings {
  // A crash this soon after the process started counts towards a crash loop.
  std::chrono::milliseconds quick_crash{30'000};
  // The pause before the first restart; it doubles with every quick crash.
  std::chrono::milliseconds first_delay{250};
  std::chrono::milliseconds longest_delay{8'000};
  // Quick crashes in a row after which the parent stops restarting.
  int most_quick_crashes = 6;
};

class RestartPolicy {
 public:
  explicit RestartPolicy(RestartTimings timings = {}) : timings_(timings) {}

  Decision decide(const ChildEnd& end);

 private:
  RestartTimings timings_;
  int quick_crashes_ = 0;
};

}  // namespace petalune::process
