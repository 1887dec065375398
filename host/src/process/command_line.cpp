#include "process/command_line.hpp"

#include <string_view>

#include "core/launcher_actions.hpp"

namespace petalune::process {

namespace {

constexpr std::string_view kActionOption = "--action=";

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
  if (argc <= 1)
    return LaunchRequest{StartProgram{}};
  if (argc > 2)
    return Error{"one argument at most"};
  const std::string_view argument = argv[1];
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
