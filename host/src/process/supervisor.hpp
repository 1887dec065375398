// The program runs as two processes: this parent, which does no GTK or web
// work at all, and the overlay process it forks. WebKit aborts the whole
// overlay process when a web process dies while it is still starting, so
// only a process outside it can bring the overlay back.
#pragma once

#include <functional>

#include "process/restart_policy.hpp"

namespace petalune::process {

// Runs program in a child process and ends as it ends: with its exit status
// (0 on quit), or abnormally after a start-up failure that the child has
// reported. After a crash the child is started again with growing pauses
// (see RestartPolicy); the new one reads the settings file and starts
// unpaused, as every run does. SIGTERM, SIGINT and SIGHUP are passed on to
// the child and then end the parent the same way. The child dies with the
// parent. Never returns.
[[noreturn]] void supervise(const std::function<void()>& program, RestartTimings timings = {});

}  // namespace petalune::process
