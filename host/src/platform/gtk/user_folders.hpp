// Where the program finds itself, its resources and the user's settings.
#pragma once

#include <filesystem>
#include <optional>

#include "shell/result.hpp"

namespace petalune::gtk {

Result<std::filesystem::path> running_executable();

// <executable folder>/../share/petalune: the same layout in the build folder
// and under an install prefix.
Result<std::filesystem::path> resource_folder();

// $XDG_CONFIG_HOME when it is an absolute path, else <home>/.config, where
// home is $HOME or, failing that, the user's entry in the password database.
std::optional<std::filesystem::path> user_config_folder();

}  // namespace petalune::gtk
