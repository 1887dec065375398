// The application configuration: plain constant data, fixed at build time.
// Being constant data, it needs no builder thread and cannot fail to build.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "version.hpp"

namespace petalune {

struct WindowConfig {
  std::string_view label;
  std::string_view page;  // path of the embedded page file shown at creation
  std::uint32_t width;    // logical pixels (points) of the content area
  std::uint32_t height;
  bool created_at_start;
  bool decorations;
  bool resizable;
  bool transparent;
  bool always_on_top;
  bool skip_taskbar;
  bool visible;
  bool focus;
  bool focusable;
  bool shadow;
  bool visible_on_all_workspaces;
};

struct AppConfig {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::array<WindowConfig, 1> windows;
};

inline constexpr std::string_view kMainWindowLabel = "main";

inline constexpr AppConfig kAppConfig{
    .product_name = "Petalune",
    .version = kVersion,
    .identifier = "com.petalune",
    .windows = {WindowConfig{
        .label = kMainWindowLabel,
        .page = "index.html",
        .width = 1920,
        .height = 1080,
        .created_at_start = true,
        .decorations = false,
        .resizable = false,
        .transparent = true,
        .always_on_top = true,
        .skip_taskbar = true,
        .visible = true,
        .focus = true,
        .focusable = true,
        .shadow = true,
        .visible_on_all_workspaces = false,
    }},
};

}  // namespace petalune
