// Where the program and the user's settings live on macOS.
// Objective-C++ only.
#pragma once

#include <filesystem>
#include <optional>

#include "shell/result.hpp"

namespace petalune::macos {

// The running program's executable file.
Result<std::filesystem::path> running_executable();

// The bundle's Contents/Resources; for a program run outside a bundle,
// AppKit names the executable's own folder.
Result<std::filesystem::path> resource_folder();

// ~/Library/Application Support: the folder that holds the application's
// settings folder. None when the home folder is unknown.
std::optional<std::filesystem::path> user_config_folder();

}  // namespace petalune::macos
