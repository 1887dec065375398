#include "macos_shell.hpp"

#import <AppKit/AppKit.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "about_applescript.hpp"
#include "app_delegate.hpp"
#include "core/about.hpp"
#include "main_queue.hpp"
#include "overlay_window.hpp"
#include "page_scheme_handler.hpp"
#include "power_watch.hpp"
#include "png_image.hpp"
#include "posix/child_process.hpp"
#include "screen_space.hpp"
#include "status_menu.hpp"
#include "user_folders.hpp"

namespace petalune::macos {
namespace {

class MacShell final : public Shell {
 public:
  explicit MacShell(const AppConfig& config) : config_(config) {}

  int run(ReadyHandler on_ready) override;
  Status run_on_main_thread(std::function<void()> request) override;
  Status set_activation_policy(ActivationPolicy policy) override;
  std::shared_ptr<Window> window(std::string_view label) override;
  Result<CursorPosition> cursor_position() override;
  void watch_power(std::function<void(PowerState)> changed) override;

  Status create_menu(std::span<const MenuEntry> entries) override {
    return status_menu_.create_menu(entries);
  }
  Status set_label(std::string_view entry_id, std::string_view label) override {
    return status_menu_.set_label(entry_id, label);
  }
  Status set_checked(std::string_view entry_id, bool checked) override {
    return status_menu_.set_checked(entry_id, checked);
  }
  Status create_status_item(const RgbaImage& icon, std::string_view tooltip) override {
    return status_menu_.create_status_item(icon, tooltip);
  }
  void set_menu_handler(MenuHandler handler) override {
    status_menu_.set_handler(std::move(handler));
  }

  Result<RgbaImage> decode_png(const std::filesystem::path& path) override {
    return decode_image_file(path);
  }
  Result<std::filesystem::path> resource_dir() override { return resource_folder(); }
  Result<std::filesystem::path> executable_path() override { return running_executable(); }
  std::optional<std::filesystem::path> config_dir() override { return user_config_folder(); }

  Status open_url(std::string_view url) override {
    return start_child_process({"open", std::string(url)});
  }
  Status show_about(const AboutBox& box) override {
    // The dialog belongs to osascript: the menu stays usable while it is
    // open, and each call shows one more.
    return start_child_process(about_command(box));
  }
  [[noreturn]] void exit(int code) override;

 private:
  void finish_launching();
  Status create_windows();

  const AppConfig& config_;
  MainQueue main_queue_;
  StatusMenu status_menu_;
  PetaluneAppDelegate* delegate_ = nil;
  PetalunePageSchemeHandler* scheme_handler_ = nil;
  std::shared_ptr<OverlayWindow> main_window_;
  ReadyHandler on_ready_;
  // Made when the core first asks for the power state.
  std::unique_ptr<PowerWatch> power_watch_;
  std::function<void(PowerState)> power_changed_;
};

// ---- Application and run loop ----

int MacShell::run(ReadyHandler on_ready) {
  on_ready_ = std::move(on_ready);
  MacShell* shell = this;
  delegate_ = [[PetaluneAppDelegate alloc] initWithLaunchHandler:^{
    shell->finish_launching();
  }];
  // NSApplication holds its delegate weakly; the shell keeps it alive.
  [NSApp setDelegate:delegate_];
  main_queue_.set_loop_running(true);
  [NSApp run];
  main_queue_.set_loop_running(false);
  return 0;
}

void MacShell::finish_launching() {
  Status created = create_windows();
  if (on_ready_) {
    on_ready_(created);
  }
}

Status MacShell::create_windows() {
  scheme_handler_ = [[PetalunePageSchemeHandler alloc] init];
  for (const WindowConfig& window_config : config_.windows) {
    if (!window_config.created_at_start) {
      continue;
    }
    if (window_config.label != kMainWindowLabel) {
      return Error{"cannot create window " + std::string(window_config.label) +
                   ": only the overlay window is known"};
    }
    NSURL* url = page_url(window_config.page);
    if (url == nil) {
      return Error{"no address for the page " + std::string(window_config.page)};
    }
    Result<std::shared_ptr<OverlayWindow>> created =
        OverlayWindow::create(window_config, url, scheme_handler_, main_queue_);
    if (!created) {
      return created.error();
    }
    main_window_ = std::move(created).value();
  }
  return success();
}

Status MacShell::run_on_main_thread(std::function<void()> request) {
  return main_queue_.run_and_wait(request);
}

Status MacShell::set_activation_policy(ActivationPolicy policy) {
  NSApplicationActivationPolicy value = NSApplicationActivationPolicyRegular;
  switch (policy) {
    case ActivationPolicy::regular:
      value = NSApplicationActivationPolicyRegular;
      break;
    case ActivationPolicy::accessory:
      value = NSApplicationActivationPolicyAccessory;
      break;
    case ActivationPolicy::prohibited:
      value = NSApplicationActivationPolicyProhibited;
      break;
  }
  return main_queue_.call([&]() -> Status {
    if ([NSApp setActivationPolicy:value] == NO) {
      return Error{"AppKit refused the activation policy"};
    }
    return success();
  });
}

std::shared_ptr<Window> MacShell::window(std::string_view label) {
  if (label == kMainWindowLabel && main_window_) {
    return main_window_;
  }
  return nullptr;
}

Result<CursorPosition> MacShell::cursor_position() {
  return main_queue_.call([&]() -> Result<CursorPosition> {
    // In the overlay window's space, on whichever screen the pointer is: the
    // tracker subtracts the window's position, given in that same space, and
    // divides by the window's factor. The factor of the screen under the
    // pointer would put a pointer on a 1x monitor inside an overlay on a 2x
    // screen.
    Result<geometry::DeviceSpace> space =
        main_window_ ? main_window_->device_space() : device_space_of(nil);
    if (!space) {
      return space.error();
    }
    const NSPoint location = [NSEvent mouseLocation];
    return geometry::cursor_in_device_pixels({location.x, location.y}, *space);
  });
}

void MacShell::watch_power(std::function<void(PowerState)> changed) {
  power_changed_ = std::move(changed);
  if (!power_watch_) {
    power_watch_ = std::make_unique<PowerWatch>([this](PowerState power) {
      if (power_changed_) {
        power_changed_(power);
      }
    });
  }
}

void MacShell::exit(int code) {
  std::fflush(nullptr);
  // At once: no destructors, no atexit handlers. The status item and the
  // web content process go with the process.
  std::_Exit(code);
}

}  // namespace

Result<std::unique_ptr<Shell>> build_macos_shell(const AppConfig& config) {
  if (!MainQueue::is_current()) {
    return Error{"AppKit must be started on the main thread"};
  }
  // Makes the shared application (NSApp) before anything else of AppKit.
  [NSApplication sharedApplication];
  return std::unique_ptr<Shell>(std::make_unique<MacShell>(config));
}

}  // namespace petalune::macos
