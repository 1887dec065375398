// The overlay: a borderless, transparent, click-through window above other
// windows, holding the WKWebView that shows the embedded page.
// Objective-C++ only.
#pragma once

#import <AppKit/AppKit.h>
#import <WebKit/WebKit.h>

#include <functional>
#include <memory>
#include <string>

#include "app_config.hpp"
#include "appkit_space.hpp"
#include "bridge/page_mailbox.hpp"
#include "main_queue.hpp"
#include "shell/shell.hpp"

@class PetaluneNavigationObserver;

namespace petalune::macos {

class OverlayWindow final : public Window, private bridge::PageView {
 public:
  // Main thread. Creates the window and its web view, which fetches its
  // pages through scheme_handler, and starts loading page_url.
  static Result<std::shared_ptr<OverlayWindow>> create(const WindowConfig& config, NSURL* page_url,
                                                       id<WKURLSchemeHandler> scheme_handler,
                                                       MainQueue& main_queue);
  ~OverlayWindow() override;

  Status set_ignore_mouse(bool ignore) override;
  Status set_shadow(bool shadow) override;
  Status set_visible_on_all_workspaces(bool visible) override;
  Result<std::optional<Display>> current_display() override;
  Status set_position(DevicePosition position) override;
  Status set_size(DeviceSize size) override;
  Result<DevicePosition> outer_position() override;
  Result<double> scale_factor() override;
  void watch_displays(std::function<void()> changed) override;
  void watch_shown(std::function<void(bool shown)> shown) override;
  Status send(std::string_view event, std::string_view json_payload) override;

  // Main thread. The space in which this window's position is given, and
  // the one the shell gives the pointer in, so that the two subtract.
  Result<geometry::DeviceSpace> device_space() const;

 private:
  OverlayWindow(MainQueue& main_queue, NSURL* page_url);
  Status build(const WindowConfig& config, id<WKURLSchemeHandler> scheme_handler);

  // bridge::PageView, called by the mailbox on the main thread.
  void evaluate_script(const std::string& script) override;
  void reload_page() override;

  MainQueue& main_queue_;
  NSURL* page_url_;
  NSWindow* window_ = nil;
  WKWebView* view_ = nil;
  PetaluneNavigationObserver* navigation_observer_ = nil;
  // The token of the screen-parameters observer, while one is registered.
  id<NSObject> screens_observer_ = nil;
  std::function<void()> displays_changed_;
  std::shared_ptr<bridge::PageMailbox> mailbox_;
};

}  // namespace petalune::macos
