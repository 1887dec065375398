// The program's entry on POSIX systems: one overlay per user, kept alive by
// a supervising parent.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "core/launcher_actions.hpp"

namespace petalune::process {

// What the program gets from the launch.
struct ThisCopy {
  // Where the actions that later launches hand over come in; empty when
  // there is no action socket.
  ActionSource actions;
  // The folder that holds this copy's lock: checked to be a real folder of
  // the user's that no one else may write, so files that other programs
  // read from the program (a script KWin runs, say) are put there and
  // nowhere else. nullopt when no folder could hold the lock.
  std::optional<std::filesystem::path> private_folder;
};

// The program proper, run in the overlay process.
using Program = std::function<void(const ThisCopy& copy)>;

// Whether a supervising parent keeps the overlay alive. WebKitGTK ends the
// program when a web process dies while it starts, so on Linux a parent
// restarts it. WebKit on macOS survives that (the page is reloaded), and
// there the program is the one process LaunchServices started: the Dock,
// the Force Quit window and `open -W` see that process, and a force quit
// must not bring the program back.
enum class Supervision { restart_after_crash, none };

// Reads the command line first: usage and status 2 for anything unknown.
// With an action (--action=NAME), hands it to the running copy and ends:
// status 0 once it has run; with no copy running, status 0 for quit and
// otherwise "Petalune is not running" and status 1.
// Without one: when another copy already holds the instance lock, says so
// on stderr and ends with status 0; otherwise keeps the lock and the action
// socket for as long as it runs and, supervised, runs as the parent of
// overlay processes, each a fresh exec of this same executable with argv,
// or else runs program itself. As such an overlay process (told so by the
// parent through the environment): runs program. Never returns.
[[noreturn]] void launch(int argc, char** argv, const Program& program,
                         Supervision supervision = Supervision::restart_after_crash);

}  // namespace petalune::process
