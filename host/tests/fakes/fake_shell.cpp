#include "fakes/fake_shell.hpp"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace petalune::testing {

namespace {

std::string flag(bool value) {
  return value ? "true" : "false";
}

// The entry of the menu with this id (separators have none), or nullptr.
template <class Menu>
auto find_entry(Menu& menu, std::string_view id) -> decltype(&menu.front()) {
  for (auto& entry : menu) {
    if (entry.kind != MenuEntryKind::separator && entry.id == id)
      return &entry;
  }
  return nullptr;
}

}  // namespace

// ---- CallLog ----

void CallLog::add(std::string entry) {
  std::lock_guard lock(mutex_);
  if (echo_to_stderr) {
    std::fprintf(stderr, "%s\n", entry.c_str());
    std::fflush(stderr);
  }
  entries_.push_back(std::move(entry));
}

std::vector<std::string> CallLog::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<std::string> CallLog::matching(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> found;
  for (const auto& e : entries_) {
    if (std::string_view(e).substr(0, prefix.size()) == prefix)
      found.push_back(e);
  }
  return found;
}

void CallLog::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

// ---- FakeWindow ----

Status FakeWindow::record(std::string entry, const char* operation) {
  log_->add(std::move(entry));
  if (failing.count(operation))
    return Error{std::string(operation) + " failed"};
  return success();
}

Status FakeWindow::set_ignore_mouse(bool ignore) {
  return record("window.set_ignore_mouse " + flag(ignore), "set_ignore_mouse");
}

Status FakeWindow::set_shadow(bool shadow) {
  return record("window.set_shadow " + flag(shadow), "set_shadow");
}

Status FakeWindow::set_visible_on_all_workspaces(bool visible) {
  return record("window.set_visible_on_all_workspaces " + flag(visible),
                "set_visible_on_all_workspaces");
}

Result<std::optional<Display>> FakeWindow::current_display() {
  log_->add("window.current_display");
  if (display_query_fails)
    return Error{"display query failed"};
  return display;
}

Status FakeWindow::set_position(DevicePosition p) {
  return record("window.set_position " + std::to_string(p.x) + "," + std::to_string(p.y),
                "set_position");
}

Status FakeWindow::set_size(DeviceSize s) {
  return record("window.set_size " + std::to_string(s.width) + "x" + std::to_string(s.height),
                "set_size");
}

Result<DevicePosition> FakeWindow::outer_position() {
  log_->add("window.outer_position");
  return position;
}

Result<double> FakeWindow::scale_factor() {
  log_->add("window.scale_factor");
  return scale;
}

void FakeWindow::watch_displays(std::function<void()> changed) {
  log_->add("window.watch_displays");
  displays_changed = std::move(changed);
}

void FakeWindow::watch_shown(std::function<void(bool shown)> shown) {
  log_->add("window.watch_shown");
  bool now = false;
  {
    std::lock_guard lock(mutex_);
    shown_changed_ = std::move(shown);
    now = shown_;
  }
  shown_changed_(now);
}

void FakeWindow::set_shown(bool shown) {
  std::function<void(bool)> handler;
  {
    std::lock_guard lock(mutex_);
    shown_ = shown;
    handler = shown_changed_;
  }
  if (handler)
    handler(shown);
}

Status FakeWindow::send(std::string_view event, std::string_view json_payload) {
  log_->add("window.send " + std::string(event) + " " + std::string(json_payload));
  if (failing.count("send"))
    return Error{"send failed"};
  {
    std::lock_guard lock(mutex_);
    sent_.push_back({std::string(event), std::string(json_payload)});
  }
  sent_changed_.notify_all();
  return success();
}

std::vector<SentEvent> FakeWindow::sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

bool FakeWindow::wait_for_sent(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return sent_changed_.wait_for(lock, timeout, [&] { return sent_.size() >= n; });
}

// ---- FakeShell ----

FakeShell::FakeShell()
    : main_window(std::make_shared<FakeWindow>(shared_log)),
      main_thread_id(std::this_thread::get_id()) {}

FakeShell::~FakeShell() = default;

Status FakeShell::fail_if(const char* operation) {
  if (throwing.count(operation))
    throw std::runtime_error(std::string(operation) + " threw");
  if (failing.count(operation))
    return Error{std::string(operation) + " failed"};
  return success();
}

int FakeShell::run(ReadyHandler on_ready) {
  log.add("shell.run");
  on_ready(windows_created);
  return exit_code;
}

Status FakeShell::run_on_main_thread(std::function<void()> request) {
  if (main_loop_gone)
    return Error{"the event loop is gone"};
  if (std::this_thread::get_id() != main_thread_id)
    ++main_thread_requests;
  std::lock_guard lock(main_mutex_);
  request();
  return success();
}

Status FakeShell::set_activation_policy(ActivationPolicy policy) {
  const char* names[] = {"regular", "accessory", "prohibited"};
  log.add(std::string("shell.set_activation_policy ") + names[static_cast<int>(policy)]);
  return fail_if("set_activation_policy");
}

std::shared_ptr<Window> FakeShell::window(std::string_view label) {
  log.add("shell.window " + std::string(label));
  if (label == kMainWindowLabel)
    return main_window;
  return nullptr;
}

Result<CursorPosition> FakeShell::cursor_position() {
  log.add("shell.cursor_position");
  return cursor;
}

void FakeShell::watch_power(std::function<void(PowerState)> changed) {
  log.add("shell.watch_power");
  power_changed = std::move(changed);
}

Status FakeShell::create_menu(std::span<const MenuEntry> entries) {
  log.add("shell.create_menu");
  if (auto s = fail_if("create_menu"); !s)
    return s;
  if (menu_made_)
    return Error{"the menu exists already"};
  menu_made_ = true;
  for (const MenuEntry& e : entries) {
    menu_.push_back(
        {e.kind, std::string(e.id), std::string(e.label), e.enabled, e.checked});
  }
  return success();
}

Status FakeShell::set_label(std::string_view id, std::string_view label) {
  log.add("shell.set_label " + std::string(id) + " " + std::string(label));
  if (auto s = fail_if("set_label"); !s)
    return s;
  Entry* entry = find_entry(menu_, id);
  if (entry == nullptr)
    return Error{"no such entry: " + std::string(id)};
  entry->label = std::string(label);
  return success();
}

Status FakeShell::set_checked(std::string_view id, bool checked) {
  log.add("shell.set_checked " + std::string(id) + " " + flag(checked));
  if (auto s = fail_if("set_checked"); !s)
    return s;
  Entry* entry = find_entry(menu_, id);
  if (entry == nullptr || entry->kind != MenuEntryKind::check)
    return Error{"no such check entry: " + std::string(id)};
  entry->checked = checked;
  return success();
}

Status FakeShell::create_status_item(const RgbaImage& icon, std::string_view tooltip) {
  log.add("shell.create_status_item " + std::string(tooltip));
  if (auto s = fail_if("create_status_item"); !s)
    return s;
  if (!menu_made_)
    return Error{"no menu for the status item"};
  status_item_ = StatusItem{icon, std::string(tooltip)};
  return success();
}

void FakeShell::set_menu_handler(MenuHandler handler) {
  log.add("shell.set_menu_handler");
  handler_ = std::move(handler);
}

Result<RgbaImage> FakeShell::decode_png(const std::filesystem::path& path) {
  log.add("shell.decode_png " + path.string());
  decoded.push_back(path);
  if (auto s = fail_if("decode_png"); !s)
    return s.error();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec))
    return Error{"no such file: " + path.string()};
  return RgbaImage{1, 1, {255, 255, 255, 255}};
}

Result<std::filesystem::path> FakeShell::resource_dir() {
  log.add("shell.resource_dir");
  return resources;
}

Result<std::filesystem::path> FakeShell::executable_path() {
  log.add("shell.executable_path");
  return executable;
}

std::optional<std::filesystem::path> FakeShell::config_dir() {
  log.add("shell.config_dir");
  return config;
}

Status FakeShell::open_url(std::string_view url) {
  log.add("shell.open_url " + std::string(url));
  opened_urls.emplace_back(url);
  return fail_if("open_url");
}

Status FakeShell::show_about(const AboutBox& box) {
  log.add("shell.show_about " + box.title);
  about_boxes.push_back(box);
  return fail_if("show_about");
}

void FakeShell::exit(int code) {
  log.add("shell.exit " + std::to_string(code));
  throw ExitCalled{code};
}

const FakeShell::Entry* FakeShell::entry_by_id(std::string_view id) const {
  return find_entry(menu_, id);
}

void FakeShell::click(std::string_view id) {
  if (handler_)
    handler_(id);
}

}  // namespace petalune::testing
