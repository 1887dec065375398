// Reading and replacing small files without ever waiting on what lies at the
// path: a FIFO, a device or a huge file there gives an answer at once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace petalune {

// The whole content of the regular file at path (links followed), or nullopt
// when it is missing, unreadable, not a regular file or longer than
// max_bytes. A file over the limit is never read beyond it.
std::optional<std::string> read_small_regular_file(const std::filesystem::path& path,
                                                   std::size_t max_bytes);

enum class Replacement {
  // Through a temporary file and a rename: a crash leaves the old file or
  // the new one, never a mix.
  atomic,
  // Written over the old content: the folder takes no new names.
  in_place,
};

// Puts content in place of the regular file at path so that a crash at any
// moment leaves either the old file whole or the new one, never a mix: the
// text goes to a fresh temporary file in the same folder, is flushed to disk,
// and is renamed over the old one. A link at path is followed and its target
// replaced, so the link stays. Where the folder may not be written but an
// existing file may, the file is written in place instead, and the result
// says so: the new content padded with spaces to the old length, then cut,
// so that a kill at any moment leaves the old content or the new one
// followed by spaces (which a JSON reader takes as the same text).
// Something other than a regular file at path (a folder, a FIFO, a device),
// or a file the process may not write, is left alone and reported. The
// folder must exist. On failure the temporary file is removed and the error
// names the step and the system's reason.
Result<Replacement> replace_regular_file(const std::filesystem::path& path,
                                         std::string_view content);

}  // namespace petalune
