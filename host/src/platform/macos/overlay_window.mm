#include "overlay_window.hpp"

#include "bridge/page_bridge.hpp"
#include "core/display_choice.hpp"
#include "navigation_observer.hpp"
#include "ns_text.hpp"
#include "screen_space.hpp"

#include <vector>

// The overlay lets every click through, so nothing in it can take the
// keyboard: as the key or main window it would hold the keystrokes meant for
// the application the user works in until they clicked somewhere else. It
// refuses both whatever the window configuration says (the Linux backends
// read its focus fields).
@interface PetaluneOverlayNSWindow : NSWindow
@end

@implementation PetaluneOverlayNSWindow
- (BOOL)canBecomeKeyWindow {
  return NO;
}
- (BOOL)canBecomeMainWindow {
  return NO;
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
  // ARC owns the window; AppKit must not release it a second time on close.
  [window setReleasedWhenClosed:NO];
  if (config.always_on_top) {
    [window setLevel:kOverlayLevel];
  }
  [window setHasShadow:config.shadow ? YES : NO];
  // A window above the normal level is transient by default: Mission
  // Control, Show Desktop and a click on the wallpaper would sweep it away
  // with the application windows. Stationary keeps it in place like the
  // desktop; IgnoresCycle keeps it out of Cycle Through Windows. It is not
  // FullScreenAuxiliary: that would lay the blossoms over another
  // application's full-screen Space (a film, a presentation), which the Linux
  // backend avoids too by hiding the overlay over full-screen windows.
  NSWindowCollectionBehavior behavior = [window collectionBehavior] |
                                        NSWindowCollectionBehaviorStationary |
                                        NSWindowCollectionBehaviorIgnoresCycle;
  if (config.visible_on_all_workspaces) {
    behavior |= NSWindowCollectionBehaviorCanJoinAllSpaces;
  }
  [window setCollectionBehavior:behavior];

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
    // Shown without making it key and without activating the application,
    // which an accessory never needs to be.
    [window_ orderFrontRegardless];
  }
  return success();
}

OverlayWindow::~OverlayWindow() {
  if (mailbox_) {
    mailbox_->close();
  }
  if (screens_observer_ != nil) {
    [[NSNotificationCenter defaultCenter] removeObserver:screens_observer_];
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
    // AppKit lists the primary screen, the one with the menu bar, first.
    NSArray<NSScreen*>* screens = [NSScreen screens];
    std::vector<Area> frames;
    for (NSScreen* each in screens) {
      const NSRect frame = [each frame];
      frames.push_back({frame.origin.x, frame.origin.y, frame.size.width, frame.size.height});
    }
    const NSRect window_frame = [window_ frame];
    const std::optional<std::size_t> chosen =
        display_to_cover({window_frame.origin.x, window_frame.origin.y, window_frame.size.width,
                          window_frame.size.height},
                         frames, 0);
    if (!chosen) {
      return std::optional<Display>();
    }
    NSScreen* screen = screens[*chosen];
    Result<double> primary_height = primary_screen_height();
    if (!primary_height) {
      return primary_height.error();
    }
    // In the window's own device pixels, which set_position and set_size turn
    // back into points: the round trip gives the screen's frame even when the
    // window still stands on a screen of another scale (its screen was
    // unplugged, and the overlay moves to the main one).
    Display display = geometry::display_from_screen(point_rect([screen frame]), *primary_height,
                                                    [window_ backingScaleFactor]);
    display.name = utf8(screen.localizedName);
    return std::optional<Display>(display);
  });
}

void OverlayWindow::watch_displays(std::function<void()> changed) {
  ignore(main_queue_.call([&]() -> Status {
    displays_changed_ = std::move(changed);
    if (screens_observer_ != nil) {
      return success();
    }
    // AppKit posts this on the main thread after a display was added,
    // removed, rearranged or given another resolution; the block runs there
    // too (no queue). The window owns the observer and removes it when it goes.
    OverlayWindow* overlay = this;
    screens_observer_ = [[NSNotificationCenter defaultCenter]
        addObserverForName:NSApplicationDidChangeScreenParametersNotification
                    object:NSApp
                     queue:nil
                usingBlock:^(NSNotification*) {
                  if (overlay->displays_changed_) {
                    overlay->displays_changed_();
                  }
                }];
    return success();
  }));
}

void OverlayWindow::watch_shown(std::function<void(bool shown)> shown) {
  // This backend never orders the overlay out while it lives.
  ignore(main_queue_.call([&]() -> Status {
    shown(true);
    return success();
  }));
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
