// Writing a whole text through a descriptor, whatever the system splits it
// into.
#pragma once

#include <sys/types.h>

#include <string_view>

#include "shell/result.hpp"

namespace petalune {

// Writes all of text at offset, or says why not ("cannot write: ...").
Status write_all_at(int fd, std::string_view text, off_t offset);

}  // namespace petalune
