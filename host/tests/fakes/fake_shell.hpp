// A recording stand-in for the desktop shell, for unit tests of the core.
// Every call is appended to one shared call log ("set_label pause 再開"), so
// tests can check both what was asked and in which order. Each operation's
// result can be set to fail.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/shell.hpp"

namespace petalune::testing {

// Thrown by FakeShell::exit so that tests can observe a [[noreturn]] exit.
struct ExitCalled {
  int code;
};

class CallLog {
 public:
  void add(std::string entry);
  std::vector<std::string> entries() const;
  // Entries that start with prefix, in order.
  std::vector<std::string> matching(std::string_view prefix) const;
  void clear();
  // When set, every entry is also written to standard error as it is added,
  // so that a death test can see what happened before the process died.
  std::atomic<bool> echo_to_stderr{false};

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

struct SentEvent {
  std::string name;
  std::string payload;
  bool operator==(const SentEvent&) const = default;
};

class FakeWindow : public Window {
 public:
  // The log is shared so that a detached thread may outlive the test's shell.
  explicit FakeWindow(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}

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

  std::vector<SentEvent> sent() const;
  // Blocks until at least n events were sent or the timeout passes.
  bool wait_for_sent(std::size_t n, std::chrono::milliseconds timeout) const;

  // What the reads answer; an Error makes the operation fail.
  std::optional<Display> display;  // nullopt: no display reported
  bool display_query_fails = false;
  Result<DevicePosition> position = DevicePosition{0, 0};
  Result<double> scale = 1.0;
  // Names of operations that fail ("set_ignore_mouse", "set_position", "send", ...).
  std::set<std::string> failing;
  // What watch_displays was given; a test calls it as the window system would.
  std::function<void()> displays_changed;
  // Whether the window is on the screen; set_shown changes it as a backend
  // that hides the overlay would, and tells watch_shown's handler.
  void set_shown(bool shown);

 private:
  Status record(std::string entry, const char* operation);

  std::shared_ptr<CallLog> log_;
  mutable std::mutex mutex_;
  bool shown_ = true;
  std::function<void(bool)> shown_changed_;
  mutable std::condition_variable sent_changed_;
  std::vector<SentEvent> sent_;
};

class FakeShell : public Shell {
 public:
  FakeShell();
  ~FakeShell() override;

  // Shell
  int run(ReadyHandler on_ready) override;
  Status run_on_main_thread(std::function<void()> request) override;
  Status set_activation_policy(ActivationPolicy policy) override;
  std::shared_ptr<Window> window(std::string_view label) override;
  Result<CursorPosition> cursor_position() override;
  void watch_power(std::function<void(PowerState)> changed) override;
  Status create_menu(std::span<const MenuEntry> entries) override;
  Status set_label(std::string_view id, std::string_view label) override;
  Status set_checked(std::string_view id, bool checked) override;
  Status create_status_item(const RgbaImage& icon, std::string_view tooltip) override;
  void set_menu_handler(MenuHandler handler) override;
  Result<RgbaImage> decode_png(const std::filesystem::path& path) override;
  Result<std::filesystem::path> resource_dir() override;
  Result<std::filesystem::path> executable_path() override;
  std::optional<std::filesystem::path> config_dir() override;
  Status open_url(std::string_view url) override;
  Status show_about(const AboutBox& box) override;
  [[noreturn]] void exit(int code) override;

  // ---- Test controls ----

  std::shared_ptr<CallLog> shared_log = std::make_shared<CallLog>();
  CallLog& log = *shared_log;
  // The overlay window; set to nullptr to model a configuration without "main".
  std::shared_ptr<FakeWindow> main_window;

  // What run() does: by default it calls on_ready(windows_created) and returns exit_code.
  Status windows_created;
  int exit_code = 0;

  Result<CursorPosition> cursor = CursorPosition{0, 0};
  // What watch_power was given; a test calls it as the system would.
  std::function<void(PowerState)> power_changed;
  Result<std::filesystem::path> resources = std::filesystem::path("/resources");
  Result<std::filesystem::path> executable = std::filesystem::path("/app/bin/petalune");
  std::optional<std::filesystem::path> config;  // nullopt: no home folder
  // decode_png succeeds (a 1×1 image) for a path whose file exists, unless failing has
  // "decode_png".
  std::set<std::string> failing;
  // Names of shell operations that throw std::runtime_error instead of
  // answering, to model a command that fails part-way ("set_checked", ...).
  std::set<std::string> throwing;
  // When set, run_on_main_thread answers this error without running the request.
  bool main_loop_gone = false;

  // The menu as made, top to bottom, with every change since.
  struct Entry {
    MenuEntryKind kind;
    std::string id;
    std::string label;
    bool enabled = true;
    bool checked = false;
  };
  const std::vector<Entry>& menu() const { return menu_; }
  const Entry* entry_by_id(std::string_view id) const;
  bool has_status_item() const { return status_item_.has_value(); }
  struct StatusItem {
    RgbaImage icon;
    std::string tooltip;
  };
  const std::optional<StatusItem>& status_item() const { return status_item_; }
  const MenuHandler& menu_handler() const { return handler_; }
  // Activates an entry as the user would: calls the handler with its id.
  void click(std::string_view id);

  std::vector<std::string> opened_urls;
  std::vector<AboutBox> about_boxes;
  std::vector<std::filesystem::path> decoded;

  // The thread that counts as the main thread (the one that built the fake).
  std::thread::id main_thread_id;
  // Requests made from other threads, counted.
  std::atomic<int> main_thread_requests{0};

 private:
  Status fail_if(const char* operation);

  bool menu_made_ = false;
  std::vector<Entry> menu_;
  std::optional<StatusItem> status_item_;
  MenuHandler handler_;
  std::mutex main_mutex_;  // serialises "main thread" work across threads
};

}  // namespace petalune::testing
