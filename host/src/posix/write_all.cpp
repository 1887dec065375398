#include "posix/write_all.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace petalune {

Status write_all_at(int fd, std::string_view text, off_t offset) {
  while (!text.empty()) {
    const ssize_t written = ::pwrite(fd, text.data(), text.size(), offset);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      return Error{"cannot write: " + std::generic_category().message(error)};
    }
    text.remove_prefix(static_cast<std::size_t>(written));
    offset += written;
  }
  return success();
}

}  // namespace petalune
