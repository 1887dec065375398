#include "png_image.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

namespace petalune::gtk {

Result<RgbaImage> decode_image_file(const std::filesystem::path& path) {
  GError* error = nullptr;
  GdkPixbuf* loaded = gdk_pixbuf_new_from_file(path.c_str(), &error);
  if (loaded == nullptr) {
    Error failure{"cannot decode " + path.string() + ": " + error->message};
    g_error_free(error);
    return failure;
  }
  // Pictures without an alpha channel get an opaque one.
  GdkPixbuf* rgba = gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0);
  g_object_unref(loaded);
  if (rgba == nullptr || gdk_pixbuf_get_bits_per_sample(rgba) != 8) {
    if (rgba != nullptr) {
      g_object_unref(rgba);
    }
    return Error{"cannot turn " + path.string() + " into 8-bit RGBA"};
  }
  RgbaImage image;
  image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba));
  image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba));
  const std::size_t row_bytes = std::size_t{image.width} * 4;
  const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(rgba));
  const guchar* rows = gdk_pixbuf_read_pixels(rgba);
  image.pixels.resize(row_bytes * image.height);
  for (std::size_t y = 0; y < image.height; ++y) {
    std::memcpy(image.pixels.data() + y * row_bytes, rows + y * stride, row_bytes);
  }
  g_object_unref(rgba);
  return image;
}

Result<std::string> encode_png(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != std::size_t{image.width} * image.height * 4) {
    return Error{"the image's pixels do not match its size"};
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
      image.pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
      static_cast<int>(image.height), static_cast<int>(image.width * 4), nullptr, nullptr);
  GError* error = nullptr;
  gchar* bytes = nullptr;
  gsize size = 0;
  const gboolean encoded = gdk_pixbuf_save_to_buffer(pixbuf, &bytes, &size, "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!encoded) {
    Error failure{std::string("cannot encode the icon as PNG: ") + error->message};
    g_error_free(error);
    return failure;
  }
  std::string png(bytes, size);
  g_free(bytes);
  return png;
}

}  // namespace petalune::gtk
