#include "posix/private_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "posix/unique_fd.hpp"
#include "posix/write_all.hpp"

namespace petalune {

namespace {

Error system_error(const std::string& step) {
  return Error{step + ": " + std::generic_category().message(errno)};
}

}  // namespace

Result<std::filesystem::path> write_fresh_private_file(const std::filesystem::path& folder,
                                                       std::string_view name,
                                                       std::string_view content) {
  const std::string file(name);
  if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..")
    return Error{"not a file name: " + file};
  // Everything below goes through the folder's descriptor, so the folder
  // cannot be swapped for another between the steps.
  const UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!directory)
    return system_error("cannot open " + folder.string());
  if (::unlinkat(directory.get(), file.c_str(), 0) != 0 && errno != ENOENT)
    return system_error("cannot remove the old " + (folder / file).string());
  const UniqueFd written(::openat(directory.get(), file.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!written)
    return system_error("cannot create " + (folder / file).string());
  if (Status complete = write_all_at(written.get(), content, 0); !complete) {
    ::unlinkat(directory.get(), file.c_str(), 0);
    return Error{complete.error().message + " to " + (folder / file).string()};
  }
  return folder / file;
}

}  // namespace petalune
