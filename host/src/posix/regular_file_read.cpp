// Reads a small regular file without blocking: the settings path may hold
// anything, and opening a FIFO for reading would wait for a writer forever.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "posix/regular_file.hpp"
#include "posix/unique_fd.hpp"

namespace petalune {

std::optional<std::string> read_small_regular_file(const std::filesystem::path& path,
                                                   std::size_t max_bytes) {
  // O_NONBLOCK makes open return at once for a FIFO with no writer; for a
  // regular file it changes nothing.
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0)
    return std::nullopt;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  if (info.st_size < 0 || static_cast<std::size_t>(info.st_size) > max_bytes)
    return std::nullopt;

  // The file may grow after fstat: read at most one byte past the limit, which
  // is enough to tell that it is too long.
  std::string text(max_bytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t got = ::read(file.get(), text.data() + filled, text.size() - filled);
    if (got == 0)
      break;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(got);
  }
  if (filled > max_bytes)
    return std::nullopt;
  text.resize(filled);
  return text;
}

}  // namespace petalune
