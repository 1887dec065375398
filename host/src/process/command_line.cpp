#include "process/command_line.hpp"

#include <string_view>
#include <vector>

#include "core/launcher_actions.hpp"

namespace petalune::process {

namespace {

constexpr std::string_view kActionOption = "--action=";
// LaunchServices may add a process serial number (-psn_0_1234567) when
// Finder opens a bundle, on its first start from a download in particular;
// it comes from the system, not from the user.
constexpr std::string_view kProcessSerialNumber = "-psn_";

}  // namespace

std::string usage_line() {
  std::string names;
  for (std::string_view action : kLauncherActions) {
    if (!names.empty())
      names += '|';
    names += action;
  }
  return "usage: petalune [--action=" + names + "]";
}

Result<LaunchRequest> parse_command_line(int argc, const char* const* argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) {
    if (!std::string_view(argv[i]).starts_with(kProcessSerialNumber))
      arguments.emplace_back(argv[i]);
  }
  if (arguments.empty())
    return LaunchRequest{StartProgram{}};
  if (arguments.size() > 1)
    return Error{"one argument at most"};
  const std::string_view argument = arguments.front();
  if (argument == "--help" || argument == "-h")
    return LaunchRequest{ShowUsage{}};
  if (!argument.starts_with(kActionOption))
    return Error{"unknown argument \"" + std::string(argument) + "\""};
  const std::string_view name = argument.substr(kActionOption.size());
  if (!is_launcher_action(name))
    return Error{"unknown action \"" + std::string(name) + "\""};
  return LaunchRequest{SendAction{std::string(name)}};
}

}  // namespace petalune::process
