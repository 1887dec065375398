// Text between C++ (UTF-8 std::string) and Foundation (NSString).
// Objective-C++ only.
#pragma once

#import <Foundation/Foundation.h>

#include <filesystem>
#include <string>
#include <string_view>

NS_ASSUME_NONNULL_BEGIN

namespace petalune::macos {

// nil when the bytes are not valid UTF-8.
inline NSString* _Nullable ns_string(std::string_view text) {
  return
      [[NSString alloc] initWithBytes:text.data() length:text.size() encoding:NSUTF8StringEncoding];
}

inline std::string utf8(NSString* _Nullable text) {
  const char* bytes = text != nil ? [text UTF8String] : nullptr;
  return bytes != nullptr ? std::string(bytes) : std::string();
}

// A path for Foundation, whatever bytes it holds.
inline NSString* ns_path(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  return [[NSFileManager defaultManager] stringWithFileSystemRepresentation:bytes.c_str()
                                                                     length:bytes.size()];
}

// A path from Foundation, in the file system's own representation.
inline std::filesystem::path file_path(NSString* path) {
  return std::filesystem::path([path fileSystemRepresentation]);
}

}  // namespace petalune::macos

NS_ASSUME_NONNULL_END
