#include "core/icon_path.hpp"

#include <system_error>

namespace petalune {

namespace fs = std::filesystem;

fs::path choose_icon_path(const fs::path& resource_dir, const fs::path& executable) {
  std::error_code error;
  const fs::path installed = resource_dir / kRelativeIconPath;
  // Any entry at the installed place wins, a link included (even a dangling
  // one): what ships with the application is never second-guessed.
  if (fs::exists(fs::symlink_status(installed, error)))
    return installed;
  // Beside the build tree: the executable lies two folders below the icons.
  const fs::path beside = executable.parent_path() / ".." / ".." / kRelativeIconPath;
  fs::path resolved = fs::canonical(beside, error);
  if (!error)
    return resolved;
  return kRelativeIconPath;
}

}  // namespace petalune
