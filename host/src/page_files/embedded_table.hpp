// The table of page files that the build embeds in the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace petalune::page_files {

struct EmbeddedFile {
  std::string_view key;                   // request path, e.g. "/index.html"
  std::span<const unsigned char> brotli;  // the file, Brotli-compressed
  std::size_t original_size;              // its size once decoded
};

// Defined by the generated source (cmake/EmbedPageFiles.cmake).
extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

}  // namespace petalune::page_files
