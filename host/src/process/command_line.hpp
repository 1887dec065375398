// What a launch of the program was asked to do: start (no arguments), hand
// an action to the copy that is running (--action=NAME), or show how it is
// used (--help).
#pragma once

#include <string>
#include <variant>

#include "shell/result.hpp"

namespace petalune::process {

struct StartProgram {};
struct SendAction {
  // One of kLauncherActions.
  std::string name;
};
struct ShowUsage {};
using LaunchRequest = std::variant<StartProgram, SendAction, ShowUsage>;

// The one line that says how the program is called.
std::string usage_line();

// argv as main() gets it, program name first. A process serial number that
// macOS adds (-psn_...) is passed over. An error, naming the argument, for
// anything else: an unknown action, an unknown option, more than one
// argument.
Result<LaunchRequest> parse_command_line(int argc, const char* const* argv);

}  // namespace petalune::process
