#include "user_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace petalune::gtk {
namespace {

std::optional<std::filesystem::path> home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    return std::filesystem::path(home);
  }
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
    return std::filesystem::path(found->pw_dir);
  }
  return std::nullopt;
}

}  // namespace

Result<std::filesystem::path> running_executable() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return Error{"cannot find the running executable: " + error.message()};
  }
  return path;
}

Result<std::filesystem::path> resource_folder() {
  Result<std::filesystem::path> executable = running_executable();
  if (!executable) {
    return executable.error();
  }
  return (executable->parent_path() / ".." / "share" / "petalune").lexically_normal();
}

std::optional<std::filesystem::path> user_config_folder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr) {
    std::filesystem::path path(xdg);
    if (path.is_absolute()) {
      return path;
    }
  }
  if (std::optional<std::filesystem::path> home = home_folder()) {
    return *home / ".config";
  }
  return std::nullopt;
}

}  // namespace petalune::gtk
