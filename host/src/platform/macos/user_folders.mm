#include "user_folders.hpp"

#import <Foundation/Foundation.h>

#include "ns_text.hpp"

namespace petalune::macos {

Result<std::filesystem::path> running_executable() {
  NSString* path = [[NSBundle mainBundle] executablePath];
  if (path == nil || path.length == 0) {
    return Error{"cannot find the running executable"};
  }
  return file_path(path);
}

Result<std::filesystem::path> resource_folder() {
  NSString* path = [[NSBundle mainBundle] resourcePath];
  if (path == nil || path.length == 0) {
    return Error{"cannot find the application's resource folder"};
  }
  return file_path(path);
}

std::optional<std::filesystem::path> user_config_folder() {
  // The folder named as the user sees it, inside the home folder (an
  // unsandboxed program's application-support folder).
  NSString* home = NSHomeDirectory();
  if (home == nil || home.length == 0) {
    return std::nullopt;
  }
  return file_path(home) / "Library" / "Application Support";
}

}  // namespace petalune::macos
