// Images between files, the shell's RGBA pixels and AppKit. Objective-C++ only.
#pragma once

#import <AppKit/AppKit.h>

#include <filesystem>

#include "shell/shell.hpp"

namespace petalune::macos {

// Decodes an image file (PNG, and whatever else ImageIO reads) into 8-bit
// RGBA with straight alpha.
Result<RgbaImage> decode_image_file(const std::filesystem::path& path);

// An NSImage of the given size in points showing the pixels; nil when the
// pixels do not match the image's width and height.
NSImage* _Nullable ns_image(const RgbaImage& image, NSSize size);

}  // namespace petalune::macos
