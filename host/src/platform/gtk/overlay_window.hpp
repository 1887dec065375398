// The overlay: an undecorated, transparent, click-through window above the
// other windows, holding the web view that shows the embedded page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app_config.hpp"
#include "core/paused_cursor_filter.hpp"
#include "main_thread.hpp"
#include "shell/shell.hpp"

namespace petalune::gtk {

class OverlayWindow final : public Window, public std::enable_shared_from_this<OverlayWindow> {
 public:
  // Main thread. Creates the window and its web view and starts loading the
  // page at page_uri.
  static std::shared_ptr<OverlayWindow> create(const WindowConfig& config,
                                               WebKitWebContext* context, std::string page_uri,
                                               MainThread& main_thread,
                                               const std::function<void(WebKitWebView*)>& observer);
  ~OverlayWindow() override;

  Status set_ignore_mouse(bool ignore) override;
  Status set_shadow(bool shadow) override;
  Status set_visible_on_all_workspaces(bool visible) override;
  Result<std::optional<Display>> current_display() override;
  Status set_position(DevicePosition position) override;
  Status set_size(DeviceSize size) override;
  Result<DevicePosition> outer_position() override;
  Result<double> scale_factor() override;
  Status send(std::string_view event, std::string_view json_payload) override;

  WebKitWebView* web_view() const { return view_; }

 private:
  struct Event {
    std::string name;
    std::string payload;
  };

  OverlayWindow(MainThread& main_thread, std::string page_uri);
  void build(const WindowConfig& config, WebKitWebContext* context,
             const std::function<void(WebKitWebView*)>& observer);
  void schedule_drain();  // with mutex_ held
  void drain();
  void on_load_changed(WebKitLoadEvent load_event);
  void on_web_process_terminated();
  void deliver(const std::vector<Event>& events);

  static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer self);
  static void on_load_changed_cb(WebKitWebView* view, WebKitLoadEvent load_event, gpointer self);
  static void on_web_process_terminated_cb(WebKitWebView* view,
                                           WebKitWebProcessTerminationReason reason, gpointer self);
  static gboolean on_decide_policy_cb(WebKitWebView* view, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer self);

  MainThread& main_thread_;
  const std::string page_uri_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;

  // Event delivery, shared with sending threads.
  std::mutex mutex_;
  std::deque<Event> pending_;
  // The last payload sent under each name, in order of first use: what a
  // reloaded page needs to show the current state again.
  std::vector<Event> latest_;
  bool drain_scheduled_ = false;
  bool page_loaded_ = false;
  bool has_loaded_once_ = false;
  bool reloading_ = false;
  bool view_alive_ = false;
  // What the page has been handed (main thread only): spares a paused page
  // the cursor reports that would change nothing.
  PausedCursorFilter delivered_;

  // Reloads after the web process died (main thread only).
  static constexpr std::chrono::seconds kCrashLoopWindow{10};
  static constexpr std::chrono::milliseconds kFirstRetryDelay{500};
  static constexpr std::chrono::milliseconds kLongestRetryDelay{30000};
  std::chrono::steady_clock::time_point last_reload_;
  std::chrono::milliseconds reload_delay_{0};
};

}  // namespace petalune::gtk
