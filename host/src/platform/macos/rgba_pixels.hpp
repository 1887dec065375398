// Pixel conversion for decoded images. Quartz draws only into premultiplied
// bitmaps, while the shell hands out straight (non-premultiplied) RGBA, the
// form PNG files store. Plain C++, so that Linux builds and tests it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/shell.hpp"

namespace petalune::macos {

// Turns rows of premultiplied 8-bit RGBA (red first, alpha last; rows
// bytes_per_row apart, top row first) into a tightly packed image with
// straight alpha. Fully transparent pixels come out as transparent black.
// An error when the rows do not hold width x height pixels.
Result<RgbaImage> unpremultiplied_rgba(std::span<const std::uint8_t> rows,
                                       std::size_t bytes_per_row, std::uint32_t width,
                                       std::uint32_t height);

}  // namespace petalune::macos
