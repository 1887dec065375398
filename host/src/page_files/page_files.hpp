// The overlay page's files, stored in the program Brotli-compressed and
// decoded when the web view asks for them. Only the embedded files exist:
// nothing is ever read from disk.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "page_files/embedded_table.hpp"
#include "shell/result.hpp"

namespace petalune::page_files {

struct PageFile {
  std::string mime_type;
  std::string content;
};

// The MIME type for a request path, by its extension.
std::string_view mime_type_for(std::string_view path);

// Decodes a whole Brotli stream that must yield exactly expected_size bytes.
Result<std::string> decode_brotli(std::span<const unsigned char> compressed,
                                  std::size_t expected_size);

// Looks a request path up in a table and decodes it; "not found" for any
// path the table does not hold.
Result<PageFile> load_page_file(std::span<const EmbeddedFile> table, std::string_view path);

// The same, in the program's own embedded table.
Result<PageFile> load_page_file(std::string_view path);

}  // namespace petalune::page_files
