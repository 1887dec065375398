#include "page_files/page_files.hpp"

#include <brotli/decode.h>

namespace petalune::page_files {

std::string_view mime_type_for(std::string_view path) {
  if (path.ends_with(".html")) {
    return "text/html";
  }
  if (path.ends_with(".js")) {
    return "text/javascript";
  }
  if (path.ends_with(".css")) {
    return "text/css";
  }
  if (path.ends_with(".png")) {
    return "image/png";
  }
  return "application/octet-stream";
}

Result<std::string> decode_brotli(std::span<const unsigned char> compressed,
                                  std::size_t expected_size) {
  // One byte of headroom: a stream that decodes to more than expected then
  // fails or shows a size mismatch instead of being cut off silently.
  std::string decoded(expected_size + 1, '\0');
  std::size_t decoded_size = decoded.size();
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(compressed.size(), compressed.data(), &decoded_size,
                              reinterpret_cast<std::uint8_t*>(decoded.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS) {
    return Error{"the embedded file is not a valid Brotli stream"};
  }
  if (decoded_size != expected_size) {
    return Error{"the embedded file decodes to " + std::to_string(decoded_size) +
                 " bytes instead of " + std::to_string(expected_size)};
  }
  decoded.resize(decoded_size);
  return decoded;
}

Result<PageFile> load_page_file(std::span<const EmbeddedFile> table, std::string_view path) {
  for (const EmbeddedFile& file : table) {
    if (file.key != path) {
      continue;
    }
    Result<std::string> content = decode_brotli(file.brotli, file.original_size);
    if (!content) {
      return Error{std::string(path) + ": " + content.error().message};
    }
    return PageFile{std::string(mime_type_for(path)), std::move(content).value()};
  }
  return Error{std::string(path) + ": not found"};
}

}  // namespace petalune::page_files
