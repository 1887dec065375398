#include "rgba_pixels.hpp"

#include <algorithm>

namespace petalune::macos {
namespace {

std::uint8_t unpremultiply(std::uint8_t channel, std::uint8_t alpha) {
  // Rounded to nearest; a channel above its alpha (not a valid premultiplied
  // value, but a drawing may leave one) saturates at 255.
  const unsigned straight = (unsigned{channel} * 255u + alpha / 2u) / alpha;
  return static_cast<std::uint8_t>(std::min(straight, 255u));
}

}  // namespace

Result<RgbaImage> unpremultiplied_rgba(std::span<const std::uint8_t> rows,
                                       std::size_t bytes_per_row, std::uint32_t width,
                                       std::uint32_t height) {
  const std::size_t row_bytes = std::size_t{width} * 4;
  if (width == 0 || height == 0) {
    return Error{"the image has no pixels"};
  }
  if (bytes_per_row < row_bytes || rows.size() / bytes_per_row < height - 1 ||
      rows.size() - bytes_per_row * (height - 1) < row_bytes) {
    return Error{"the bitmap is smaller than its size says"};
  }
  RgbaImage image{width, height, std::vector<std::uint8_t>(row_bytes * height)};
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* from = rows.data() + y * bytes_per_row;
    std::uint8_t* to = image.pixels.data() + y * row_bytes;
    for (std::size_t x = 0; x < row_bytes; x += 4) {
      const std::uint8_t alpha = from[x + 3];
      for (std::size_t c = 0; c < 3; ++c) {
        to[x + c] = alpha == 0 ? 0 : unpremultiply(from[x + c], alpha);
      }
      to[x + 3] = alpha;
    }
  }
  return image;
}

}  // namespace petalune::macos
