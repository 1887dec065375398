// The macOS desktop shell: AppKit's run loop, the WKWebView overlay and an
// NSStatusItem. Plain C++, so that main.cpp can include it.
#pragma once

#include <memory>

#include "app_config.hpp"
#include "shell/result.hpp"
#include "shell/shell.hpp"

namespace petalune::macos {

// Builds the shell on the main thread; an error when called on another one,
// since AppKit runs only there.
Result<std::unique_ptr<Shell>> build_macos_shell(const AppConfig& config);

}  // namespace petalune::macos
