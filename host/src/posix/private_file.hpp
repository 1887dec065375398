// Files the program hands to other programs of the user's (the script KWin
// runs, the status icon the panel draws), written where no one else can
// plant a link for them to follow or a file of their own to be written into.
#pragma once

#include <filesystem>
#include <string_view>

#include "shell/result.hpp"

namespace petalune {

// Writes content as the file name in folder, which must be a real folder
// that no one else may write (the one that holds the program's lock). What
// is there under that name (a file an earlier run left, say) is removed
// first and the file made afresh, mode 0600: never through a link, never
// into a file that already exists. The file's path, or an error that names
// the step.
Result<std::filesystem::path> write_fresh_private_file(const std::filesystem::path& folder,
                                                       std::string_view name,
                                                       std::string_view content);

}  // namespace petalune
