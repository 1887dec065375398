#include "overlay_window.hpp"

#include "bridge/page_bridge.hpp"
#include "navigation_observer.hpp"
#include "ns_text.hpp"
#include "screen_space.hpp"

// A borderless window refuses to become the key window unless it says
// otherwise; the overlay takes the focus when its configuration asks.
@interface PetaluneOverlayNSWindow : NSWindow
@property(nonatomic) BOOL focusable;
@end

@implementation PetaluneOverlayNSWindow
- (BOOL)canBecomeKeyWindow {
  return self.focusable;
}
@end

namespace petalune::macos {
namespace {

// Above ordinary windows (level 0) and below the menu bar and its menus.
constexpr NSWindowLevel kOverlayLevel = 5;

}  // namespace

OverlayWindow::OverlayWindow(MainQueue& main_queue, NSURL* page_url)
    : main_queue_(main_queue), page_url_(page_url) {}

Result<std::shared_ptr<OverlayWindow>> OverlayWindow::create(const WindowConfig& config,
                                                             NSURL* page_url,
                                                             id<WKURLSchemeHandler> scheme_handler,
                                                             MainQueue& main_queue) {
  std::shared_ptr<OverlayWindow> window(new OverlayWindow(main_queue, page_url));
  if (Status built = window->build(config, scheme_handler); !built) {
    return built.error();
  }
  return window;
}

Status OverlayWindow::build(const WindowConfig& config, id<WKURLSchemeHandler> scheme_handler) {
  const NSRect content = NSMakeRect(0, 0, config.width, config.height);
  NSWindowStyleMask style = NSWindowStyleMaskBorderless;
  if (config.decorations) {
    style |= NSWindowStyleMaskTitled;
  }
  if (config.resizable) {
    style |= NSWindowStyleMaskResizable;
  }
  PetaluneOverlayNSWindow* window =
      [[PetaluneOverlayNSWindow alloc] initWithContentRect:content
                                                 styleMask:style
                                                   backing:NSBackingStoreBuffered
                                                     defer:NO];
  window.focusable = config.focusable ? YES : NO;
  // ARC owns the window; AppKit must not release it a second time on close.
  [window setReleasedWhenClosed:NO];
  if (config.always_on_top) {
    [window setLevel:kOverlayLevel];
  }
  [window setHasShadow:config.shadow ? YES : NO];
  if (config.visible_on_all_workspaces) {
    [window setCollectionBehavior:[window collectionBehavior] |
                                  NSWindowCollectionBehaviorCanJoinAllSpaces];
  }

  // The scheme handler and the page-side interface belong to the
  // configuration, which the web view copies when it is made.
  WKWebViewConfiguration* configuration = [[WKWebViewConfiguration alloc] init];
  [configuration setURLSchemeHandler:scheme_handler forURLScheme:page_url_.scheme];
  NSString* bridge_source = ns_string(bridge::kPageBridgeScript);
  if (bridge_source == nil) {
    return Error{"the page bridge script is not valid UTF-8"};
  }
  WKUserScript* bridge_script =
      [[WKUserScript alloc] initWithSource:bridge_source
                             injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                          forMainFrameOnly:YES];
  [configuration.userContentController addUserScript:bridge_script];

  WKWebView* view = [[WKWebView alloc] initWithFrame:content configuration:configuration];
  if (config.transparent) {
    [window setOpaque:NO];
    [window setBackgroundColor:[NSColor clearColor]];
    // WebKit's key for "draw no background of your own". Without it the
    // overlay would be an opaque sheet over the whole display, so its
    // absence stops the start-up rather than leaving the user a blank screen.
    @try {
      [view setValue:@NO forKey:@"drawsBackground"];
    } @catch (NSException* exception) {
      return Error{"the web view cannot be made transparent: " + utf8(exception.reason)};
    }
    if (@available(macOS 12.0, *)) {
      view.underPageBackgroundColor = [NSColor clearColor];
    }
  }
  [window setContentView:view];
  window_ = window;
  view_ = view;

  mailbox_ = bridge::PageMailbox::create(
      *this, [](std::chrono::milliseconds delay, std::function<void()> task) {
        MainQueue::post(delay, std::move(task));
      });
  navigation_observer_ = [[PetaluneNavigationObserver alloc] initWithMailbox:mailbox_
                                                                     pageURL:page_url_];
  // The web view holds its delegate weakly; the window keeps it alive.
  view_.navigationDelegate = navigation_observer_;
  [view_ loadRequest:[NSURLRequest requestWithURL:page_url_]];

  if (config.visible) {
    if (config.focus) {
      [window_ makeKeyAndOrderFront:nil];
    } else {
      [window_ orderFrontRegardless];
    }
  }
  return success();
}

OverlayWindow::~OverlayWindow() {
  if (mailbox_) {
    mailbox_->close();
  }
  view_.navigationDelegate = nil;
  [window_ orderOut:nil];
}

// ---- Window operations (main thread; other threads wait for it) ----

Status OverlayWindow::set_ignore_mouse(bool ignore) {
  return main_queue_.call([&]() -> Status {
    [window_ setIgnoresMouseEvents:ignore ? YES : NO];
    return success();
  });
}

Status OverlayWindow::set_shadow(bool shadow) {
  return main_queue_.call([&]() -> Status {
    [window_ setHasShadow:shadow ? YES : NO];
    return success();
  });
}

Status OverlayWindow::set_visible_on_all_workspaces(bool visible) {
  return main_queue_.call([&]() -> Status {
    // Only the can-join-all-Spaces bit changes; the others stay as they are.
    NSWindowCollectionBehavior behavior = [window_ collectionBehavior];
    if (visible) {
      behavior |= NSWindowCollectionBehaviorCanJoinAllSpaces;
    } else {
      behavior &=
          ~static_cast<NSWindowCollectionBehavior>(NSWindowCollectionBehaviorCanJoinAllSpaces);
    }
    [window_ setCollectionBehavior:behavior];
    return success();
  });
}

Result<std::optional<Display>> OverlayWindow::current_display() {
  return main_queue_.call([&]() -> Result<std::optional<Display>> {
    NSScreen* screen = [window_ screen];
    if (screen == nil) {
      return std::optional<Display>();
    }
    Result<double> primary_height = primary_screen_height();
    if (!primary_height) {
      return primary_height.error();
    }
    Display display = geometry::display_from_screen(point_rect([screen frame]), *primary_height,
                                                    [screen backingScaleFactor]);
    display.name = utf8(screen.localizedName);
    return std::optional<Display>(display);
  });
}

Result<geometry::DeviceSpace> OverlayWindow::device_space() const {
  return device_space_of(window_);
}

Status OverlayWindow::set_position(DevicePosition position) {
  return main_queue_.call([&]() -> Status {
    Result<geometry::DeviceSpace> space = device_space();
    if (!space) {
      return space.error();
    }
    const geometry::PointRect frame =
        geometry::frame_at_device_position(point_rect([window_ frame]), position, *space);
    [window_ setFrame:ns_rect(frame) display:YES];
    return success();
  });
}

Status OverlayWindow::set_size(DeviceSize size) {
  return main_queue_.call([&]() -> Status {
    const geometry::PointRect frame = geometry::frame_with_device_size(
        point_rect([window_ frame]), size, [window_ backingScaleFactor]);
    if (!(frame.width >= 1 && frame.height >= 1)) {
      return Error{"the overlay cannot be made empty"};
    }
    [window_ setFrame:ns_rect(frame) display:YES];
    return success();
  });
}

Result<DevicePosition> OverlayWindow::outer_position() {
  return main_queue_.call([&]() -> Result<DevicePosition> {
    Result<geometry::DeviceSpace> space = device_space();
    if (!space) {
      return space.error();
    }
    return geometry::top_left_in_device_pixels(point_rect([window_ frame]), *space);
  });
}

Result<double> OverlayWindow::scale_factor() {
  return main_queue_.call(
      [&]() -> Result<double> { return static_cast<double>([window_ backingScaleFactor]); });
}

// ---- Events ----

Status OverlayWindow::send(std::string_view event, std::string_view json_payload) {
  return mailbox_->send(event, json_payload);
}

void OverlayWindow::evaluate_script(const std::string& script) {
  NSString* source = ns_string(script);
  if (source == nil) {
    return;  // the mailbox's scripts are UTF-8; nothing else is run
  }
  [view_ evaluateJavaScript:source completionHandler:nil];
}

void OverlayWindow::reload_page() {
  // A new load starts a new web-content process when the last one died.
  [view_ loadRequest:[NSURLRequest requestWithURL:page_url_]];
}

}  // namespace petalune::macos
