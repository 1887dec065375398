// The seam between the portable core and the platform. The core reaches the
// desktop only through these two interfaces; each backend (GTK on Linux,
// AppKit on macOS) implements them in its own folder, and the core's unit
// tests implement them with a recording fake.
//
// Threading: unless an operation says otherwise it must be called on the main
// thread (the thread running the event loop). Other threads reach the main
// thread through Shell::run_on_main_thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app_config.hpp"
#include "shell/menu_entry.hpp"
#include "shell/result.hpp"

namespace petalune {

// A point in device pixels of the desktop's coordinate space: origin at the
// top-left corner of the main display, y downwards.
struct DevicePosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const DevicePosition&) const = default;
};

struct DeviceSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const DeviceSize&) const = default;
};

// A display (monitor) as the window system reports it, in device pixels.
struct Display {
  std::string name;
  DevicePosition position;
  DeviceSize size;
  double scale_factor = 1.0;
};

// The pointer's position in device pixels of the desktop's coordinate space.
struct CursorPosition {
  double x = 0;
  double y = 0;
};

// 8-bit RGBA pixels, row by row, no padding.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

enum class ActivationPolicy { regular, accessory, prohibited };

// What the system says about its power, as far as it says anything: each
// flag is false where the system does not tell.
struct PowerState {
  bool on_battery = false;
  // The user's power profile, or the system's low-power mode, asks
  // programs to save power.
  bool power_saver = false;
  bool operator==(const PowerState&) const = default;
};

// The texts of the about box: a title, a message of several lines and one button.
struct AboutBox {
  std::string title;
  std::vector<std::string> message_lines;
  std::string button;
};

// The overlay window with its web view. A handle may be shared with other
// threads; only send() may be called from them, the rest goes through
// Shell::run_on_main_thread.
class Window {
 public:
  virtual ~Window() = default;

  virtual Status set_ignore_mouse(bool ignore) = 0;
  virtual Status set_shadow(bool shadow) = 0;
  virtual Status set_visible_on_all_workspaces(bool visible) = 0;
  // The display the window should cover: the one holding the largest part of
  // it, or the primary display when none holds any (core/display_choice.hpp);
  // nullopt when no display is reported.
  virtual Result<std::optional<Display>> current_display() = 0;
  // Device-pixel values; the window converts them with its own scale factor.
  virtual Status set_position(DevicePosition position) = 0;
  virtual Status set_size(DeviceSize size) = 0;
  // Top-left corner of the window's frame in device pixels.
  virtual Result<DevicePosition> outer_position() = 0;
  // Device pixels per logical pixel (the page's CSS pixel).
  virtual Result<double> scale_factor() = 0;
  // Calls changed on the main thread after the displays changed (one was
  // added, removed, resized or moved), for as long as the window lives; a
  // later call replaces the handler. A backend whose window follows its
  // display by itself never calls it.
  virtual void watch_displays(std::function<void()> changed) = 0;
  // Calls shown on the main thread with whether the window is on the screen
  // now, then again each time the backend takes it off the screen (nothing
  // of it could be seen, or it would catch clicks) or puts it back, for as
  // long as the window lives; a later call replaces the handler. A backend
  // that never takes it off calls it once, with true.
  virtual void watch_shown(std::function<void(bool shown)> shown) = 0;

  // Any thread. Delivers a named event with a compact JSON payload to every
  // page listener of that name, on the main thread; events from one sending
  // thread keep their order. An error when there is no web view to deliver to.
  virtual Status send(std::string_view event, std::string_view json_payload) = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // ---- Application and event loop ----

  // Runs the event loop on the calling thread, which becomes the main thread.
  // When the loop is ready the shell creates the configured windows and calls
  // on_ready once, on the main thread, with the result of that creation.
  // Gives back the loop's exit code when the loop ends.
  using ReadyHandler = std::function<void(Status windows_created)>;
  virtual int run(ReadyHandler on_ready) = 0;

  // Any thread. Runs request on the main thread and waits until it has run;
  // on the main thread it runs at once. An error when the loop is gone and
  // the request can no longer run.
  virtual Status run_on_main_thread(std::function<void()> request) = 0;

  virtual Status set_activation_policy(ActivationPolicy policy) = 0;

  // The window with the given label together with its web view; nullptr when
  // there is no such window or it holds no web view.
  virtual std::shared_ptr<Window> window(std::string_view label) = 0;

  // The pointer's global position in device pixels.
  virtual Result<CursorPosition> cursor_position() = 0;

  // Calls changed on the main thread with the power state each time it may
  // have changed (repeats are possible), for as long as the loop runs; a
  // later call replaces the handler. A shell that learns nothing of the
  // power never calls it.
  virtual void watch_power(std::function<void(PowerState)> changed) = 0;

  // ---- Menus and the status item ----

  // Makes the status menu, once: these entries, top to bottom. From then on
  // an entry is named by its id.
  virtual Status create_menu(std::span<const MenuEntry> entries) = 0;
  // Changes show at once. An error for an id the menu has no such entry for
  // (set_checked: no check entry).
  virtual Status set_label(std::string_view id, std::string_view label) = 0;
  virtual Status set_checked(std::string_view id, bool checked) = 0;
  // Shows the status item with its icon (in its own colours), tooltip and
  // the menu; an error when there is no menu yet.
  virtual Status create_status_item(const RgbaImage& icon, std::string_view tooltip) = 0;
  // Every activation of any menu entry calls handler on the main thread with
  // the entry's id. Disabled entries never fire.
  using MenuHandler = std::function<void(std::string_view id)>;
  virtual void set_menu_handler(MenuHandler handler) = 0;

  // ---- Files and resources ----

  virtual Result<RgbaImage> decode_png(const std::filesystem::path& path) = 0;
  virtual Result<std::filesystem::path> resource_dir() = 0;
  virtual Result<std::filesystem::path> executable_path() = 0;
  // The per-user folder for application settings (the folder that holds the
  // application's own folder); nullopt when the home folder cannot be found.
  virtual std::optional<std::filesystem::path> config_dir() = 0;

  // ---- Child processes and dialogs ----

  // Opens an address with the platform's opener, in a child process.
  virtual Status open_url(std::string_view url) = 0;
  // Shows the about box without blocking the menu; each call shows another.
  virtual Status show_about(const AboutBox& box) = 0;

  // Ends the process at once with the given exit status.
  [[noreturn]] virtual void exit(int code) = 0;
};

}  // namespace petalune
