#include "process/restart_policy.hpp"

#include <algorithm>
#include <csignal>

namespace petalune::process {

namespace {

// Signals that ask a process to end; a child ended by one was not crashing.
bool is_request_to_end(int signal) {
  return signal == SIGTERM || signal == SIGINT || signal == SIGHUP;
}

}  // namespace

Decision RestartPolicy::decide(const ChildEnd& end) {
  // A start-up failure (no display, no window, no status item) would fail
  // again at once: its report is already on stderr, and the program ends
  // as abnormally as the child did.
  if (end.reported_fatal)
    return EndWithSignal{end.signal != 0 ? end.signal : SIGABRT};
  if (end.signal == 0)
    return EndWithStatus{end.exit_status};
  if (is_request_to_end(end.signal))
    return EndWithSignal{end.signal};

  // A crash: the web engine aborted the host, or the host itself crashed.
  // Only crashes that follow each other quickly grow the pause; one after
  // a long run starts the count afresh.
  quick_crashes_ = end.lifetime < timings_.quick_crash ? quick_crashes_ + 1 : 1;
  if (quick_crashes_ >= timings_.most_quick_crashes)
    return GiveUp{quick_crashes_};
  auto delay = timings_.first_delay;
  for (int i = 1; i < quick_crashes_ && delay < timings_.longest_delay; ++i)
    delay *= 2;
  return RestartAfter{std::min(delay, timings_.longest_delay)};
}

}  // namespace petalune::process
