// The process's entry: builds the shell, runs its event loop and the set-up
// step, and ends the process with the loop's exit code.
#pragma once

#include <functional>
#include <memory>

#include "app_config.hpp"
#include "shell/result.hpp"
#include "shell/shell.hpp"

namespace petalune {

using ShellBuilder = std::function<Result<std::unique_ptr<Shell>>(const AppConfig&)>;

// Never returns. Start-up failures write a report to standard error and abort.
[[noreturn]] void run(const ShellBuilder& build_shell);

}  // namespace petalune
