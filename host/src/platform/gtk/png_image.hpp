// Decodes image files into plain RGBA pixels, and pixels into PNG bytes.
#pragma once

#include <filesystem>
#include <string>

#include "shell/shell.hpp"

namespace petalune::gtk {

// PNG (and whatever else gdk-pixbuf reads), always as 8-bit RGBA rows.
Result<RgbaImage> decode_image_file(const std::filesystem::path& path);

// RGBA pixels as the bytes of a PNG file, for the caller to write where it
// chooses.
Result<std::string> encode_png(const RgbaImage& image);

}  // namespace petalune::gtk
