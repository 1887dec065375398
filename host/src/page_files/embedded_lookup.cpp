#include "page_files/page_files.hpp"

namespace petalune::page_files {

Result<PageFile> load_page_file(std::string_view path) {
  return load_page_file(std::span(kEmbeddedFiles, kEmbeddedFileCount), path);
}

}  // namespace petalune::page_files
