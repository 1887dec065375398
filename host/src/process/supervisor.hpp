// The program runs as two processes: this parent, which does no GTK or web
// work at all, and the overlay process it starts. WebKit aborts the whole
// overlay process when a web process dies while it is still starting, so
// only a process outside it can bring the overlay back.
#pragma once

#include <functional>

#include "process/restart_policy.hpp"

namespace petalune::process {

// The descriptor number of the child's line to the parent.
inline constexpr int kChildReportFd = 3;

// Runs in the forked child and never returns: it execs the program (or, in
// tests, runs a function). report_fd is the child's end of the line to the
// parent; it is not close-on-exec, so it survives the exec.
// Only async-signal-safe calls are allowed before the exec: the parent has
// threads of its libraries' own.
using ChildStart = std::function<void(int report_fd)>;

// Starts the overlay process and ends as it ends: with its exit status (0 on
// quit), or abnormally after a start-up failure that the child has reported.
// After a crash it starts another with growing pauses (see RestartPolicy);
// the new one reads the settings file and starts unpaused, as every run
// does. SIGTERM, SIGINT and SIGHUP are passed on to the child and then end
// the parent the same way. The child dies with the parent. Never returns.
[[noreturn]] void supervise(const ChildStart& start, RestartTimings timings = {});

// In the overlay process, before anything else: fatal() reports over
// report_fd that a restart would not help, and (where the kernel has no
// parent-death signal) the process ends when the parent does.
void become_supervised_child(int report_fd);

}  // namespace petalune::process
