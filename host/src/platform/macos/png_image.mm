#include "png_image.hpp"

#include <cstring>
#include <span>

#include "ns_text.hpp"
#include "rgba_pixels.hpp"

namespace petalune::macos {
namespace {

// An empty 8-bit RGBA bitmap, red first and alpha last. Premultiplied unless
// asked otherwise: Quartz draws only into premultiplied bitmaps.
NSBitmapImageRep* _Nullable rgba_bitmap(NSInteger width, NSInteger height, bool premultiplied) {
  const NSBitmapFormat format =
      premultiplied ? static_cast<NSBitmapFormat>(0) : NSBitmapFormatAlphaNonpremultiplied;
  return [[NSBitmapImageRep alloc] initWithBitmapDataPlanes:nullptr
                                                 pixelsWide:width
                                                 pixelsHigh:height
                                              bitsPerSample:8
                                            samplesPerPixel:4
                                                   hasAlpha:YES
                                                   isPlanar:NO
                                             colorSpaceName:NSDeviceRGBColorSpace
                                               bitmapFormat:format
                                                bytesPerRow:width * 4
                                               bitsPerPixel:32];
}

}  // namespace

Result<RgbaImage> decode_image_file(const std::filesystem::path& path) {
  @autoreleasepool {
    NSData* data = [NSData dataWithContentsOfFile:ns_path(path)];
    if (data == nil) {
      return Error{"cannot read " + path.string()};
    }
    NSBitmapImageRep* source = [NSBitmapImageRep imageRepWithData:data];
    const NSInteger width = source != nil ? [source pixelsWide] : 0;
    const NSInteger height = source != nil ? [source pixelsHigh] : 0;
    if (width <= 0 || height <= 0) {
      return Error{"cannot decode " + path.string() + ": not an image"};
    }
    // The file's own layout (bit depth, channel order, palette, alpha
    // handling) varies; drawing it into a bitmap of one known layout turns
    // every one of them into the same RGBA.
    NSBitmapImageRep* target = rgba_bitmap(width, height, true);
    NSGraphicsContext* context =
        target != nil ? [NSGraphicsContext graphicsContextWithBitmapImageRep:target] : nil;
    if (context == nil) {
      return Error{"cannot make a bitmap for " + path.string()};
    }
    [NSGraphicsContext saveGraphicsState];
    [NSGraphicsContext setCurrentContext:context];
    const BOOL drawn = [source
            drawInRect:NSMakeRect(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height))
              fromRect:NSMakeRect(0, 0, [source size].width, [source size].height)
             operation:NSCompositingOperationCopy
              fraction:1.0
        respectFlipped:NO
                 hints:nil];
    [context flushGraphics];
    [NSGraphicsContext restoreGraphicsState];
    if (drawn == NO) {
      return Error{"cannot draw " + path.string()};
    }
    if ([target bitmapData] == nullptr) {
      return Error{"cannot make a bitmap for " + path.string()};
    }
    const auto bytes_per_row = static_cast<std::size_t>([target bytesPerRow]);
    const std::span<const std::uint8_t> rows([target bitmapData],
                                             bytes_per_row * static_cast<std::size_t>(height));
    return unpremultiplied_rgba(rows, bytes_per_row, static_cast<std::uint32_t>(width),
                                static_cast<std::uint32_t>(height));
  }
}

NSImage* _Nullable ns_image(const RgbaImage& image, NSSize size) {
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != std::size_t{image.width} * image.height * 4) {
    return nil;
  }
  NSBitmapImageRep* bitmap = rgba_bitmap(image.width, image.height, false);
  if (bitmap == nil || [bitmap bitmapData] == nullptr) {
    return nil;
  }
  const std::size_t row_bytes = std::size_t{image.width} * 4;
  const auto bytes_per_row = static_cast<std::size_t>([bitmap bytesPerRow]);
  for (std::size_t y = 0; y < image.height; ++y) {
    std::memcpy([bitmap bitmapData] + y * bytes_per_row, image.pixels.data() + y * row_bytes,
                row_bytes);
  }
  [bitmap setSize:size];
  NSImage* result = [[NSImage alloc] initWithSize:size];
  [result addRepresentation:bitmap];
  return result;
}

}  // namespace petalune::macos
