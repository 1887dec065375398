// Starting helper programs (the URL opener, the about box's osascript) as
// child processes, the same way on every POSIX desktop.
#pragma once

#include <string>
#include <vector>

#include "shell/result.hpp"

namespace petalune {

// Starts argv[0], found on PATH, with argv as its argument vector (no shell
// ever reads the text), and returns without waiting for it. The child reads
// from /dev/null and, where the C library can close them (glibc), gets no
// descriptor of ours beyond standard output and error. A detached thread
// waits for the child's end, so it never lingers as a zombie and the caller
// (the main thread) never blocks. An error when nothing was started.
Status start_child_process(const std::vector<std::string>& argv);

}  // namespace petalune
