// The process's entry: builds the shell, runs its event loop and the set-up
// step, and ends the process with the loop's exit code.
#pragma once

#include <functional>
#include <memory>

#include "app_config.hpp"
#include "core/launcher_actions.hpp"
#include "shell/result.hpp"
#include "shell/shell.hpp"

namespace petalune {

using ShellBuilder = std::function<Result<std::unique_ptr<Shell>>(const AppConfig&)>;

// Never returns. Start-up failures write a report to standard error and abort.
// actions, when given, receives the way to run menu commands once the status
// item's menu works.
[[noreturn]] void run(const ShellBuilder& build_shell, const ActionSource& actions = {});

}  // namespace petalune
