#include "rgba_pixels.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace petalune::macos {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

Pixel convert_one(Pixel premultiplied) {
  Result<RgbaImage> image = unpremultiplied_rgba(premultiplied, 4, 1, 1);
  EXPECT_TRUE(image.ok());
  if (!image) {
    return {};
  }
  return {image->pixels[0], image->pixels[1], image->pixels[2], image->pixels[3]};
}

TEST(UnpremultipliedRgba, SinglePixels) {
  struct Case {
    Pixel premultiplied;
    Pixel straight;
  };
  const Case cases[] = {
      {{255, 128, 0, 255}, {255, 128, 0, 255}},  // opaque: unchanged
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
      {{10, 20, 30, 0}, {0, 0, 0, 0}},              // no colour survives zero alpha
      {{64, 32, 0, 128}, {128, 64, 0, 128}},        // half transparent
      {{1, 0, 0, 1}, {255, 0, 0, 1}},               // nearly invisible, full red
      {{127, 0, 0, 254}, {128, 0, 0, 254}},         // rounds to nearest
      {{200, 90, 100, 100}, {255, 230, 255, 100}},  // channel above alpha saturates
  };
  for (const Case& c : cases) {
    const Pixel got = convert_one(c.premultiplied);
    EXPECT_EQ(got, c.straight) << "from " << int{c.premultiplied[0]} << ","
                               << int{c.premultiplied[1]} << "," << int{c.premultiplied[2]} << ","
                               << int{c.premultiplied[3]};
  }
}

// Premultiplying a straight colour and converting back lands within the
// rounding that premultiplication itself loses: half a step of 255/alpha,
// plus half a step for the final rounding.
TEST(UnpremultipliedRgba, UndoesPremultiplicationUpToItsRounding) {
  for (int alpha = 1; alpha <= 255; ++alpha) {
    for (int straight = 0; straight <= 255; ++straight) {
      const auto premultiplied = static_cast<std::uint8_t>(std::lround(straight * alpha / 255.0));
      const Pixel back = convert_one({premultiplied, 0, 0, static_cast<std::uint8_t>(alpha)});
      const double bound = 127.5 / alpha + 0.5;
      ASSERT_LE(std::abs(back[0] - straight), bound)
          << "straight " << straight << " at alpha " << alpha;
    }
  }
}

TEST(UnpremultipliedRgba, DropsRowPaddingAndKeepsRowOrder) {
  // 2 x 2 pixels, rows 12 bytes apart: 4 bytes of padding after each row,
  // none needed after the last.
  const std::vector<std::uint8_t> rows = {
      255, 0, 0,   255, 0,   255, 0,   255, 0xEE, 0xEE, 0xEE, 0xEE,  // red, green
      0,   0, 255, 255, 128, 128, 128, 128,                          // blue, half white
  };
  Result<RgbaImage> image = unpremultiplied_rgba(rows, 12, 2, 2);
  ASSERT_TRUE(image.ok()) << image.error().message;
  EXPECT_EQ(image->width, 2u);
  EXPECT_EQ(image->height, 2u);
  const std::vector<std::uint8_t> expected = {
      255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128,
  };
  EXPECT_EQ(image->pixels, expected);
}

TEST(UnpremultipliedRgba, RefusesBitmapsSmallerThanTheirSize) {
  const std::vector<std::uint8_t> eight(8, 255);
  struct Case {
    std::size_t bytes_per_row;
    std::uint32_t width;
    std::uint32_t height;
  };
  const Case cases[] = {
      {4, 0, 1},             // no pixels
      {4, 1, 0}, {4, 2, 1},  // a row shorter than its pixels
      {8, 2, 2},             // two rows of two need 16 bytes
      {6, 1, 2},             // second row would end past the data
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(unpremultiplied_rgba(eight, c.bytes_per_row, c.width, c.height).ok())
        << c.bytes_per_row << " bytes a row, " << c.width << " x " << c.height;
  }
  EXPECT_TRUE(unpremultiplied_rgba(eight, 4, 1, 2).ok());
  EXPECT_TRUE(unpremultiplied_rgba(eight, 8, 2, 1).ok());
}

}  // namespace
}  // namespace petalune::macos
