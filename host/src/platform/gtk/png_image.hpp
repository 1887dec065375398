// Decodes image files into plain RGBA pixels.
#pragma once

#include <filesystem>

#include "shell/shell.hpp"

namespace petalune::gtk {

// PNG (and whatever else gdk-pixbuf reads), always as 8-bit RGBA rows.
Result<RgbaImage> decode_image_file(const std::filesystem::path& path);

// Writes RGBA pixels as a PNG file.
Status write_png(const RgbaImage& image, const std::filesystem::path& path);

}  // namespace petalune::gtk
