// The overlay: an undecorated, transparent, click-through window above the
// other windows, holding the web view that shows the embedded page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "app_config.hpp"
#include "bridge/page_mailbox.hpp"
#include "desktop_parts.hpp"
#include "drawing_path.hpp"
#include "main_thread.hpp"
#include "shell/shell.hpp"

namespace petalune::gtk {

class OverlayWindow final : public Window,
                            private bridge::PageView,
                            public std::enable_shared_from_this<OverlayWindow> {
 public:
  // Main thread. Creates the window and its web view and starts loading the
  // page at page_uri, as a window of the given kind, drawn through the given path.
  static std::shared_ptr<OverlayWindow> create(
      const WindowConfig& config, WebKitWebContext* context, std::string page_uri,
      MainThread& main_thread, const std::function<void(WebKitWebView*)>& observer,
      OverlayWindowKind kind = OverlayWindowKind::x11_window,
      DrawingPath drawing_path = DrawingPath::composited);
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

  WebKitWebView* web_view() const { return view_; }
  // Main thread: the window was taken off the screen or put back.
  void set_page_hidden(bool hidden);

 private:
  OverlayWindow(MainThread& main_thread, std::string page_uri, OverlayWindowKind kind,
                DrawingPath drawing_path);
  void build(const WindowConfig& config, WebKitWebContext* context,
             const std::function<void(WebKitWebView*)>& observer);
  // What the mailbox asks of the web view.
  void evaluate_script(const std::string& script) override;
  void reload_page() override;

  void apply_input_shape();
  // Main thread: the monitor that holds the window, or none.
  GdkMonitor* monitor() const;
  // Main thread: the monitor the window should cover (core/display_choice.hpp).
  GdkMonitor* monitor_to_cover() const;

  // Several signals come for one change of the monitors; they are answered once.
  static void on_screen_changed_cb(GdkScreen* screen, gpointer self);
  static void on_monitor_added_or_removed_cb(GdkDisplay* display, GdkMonitor* monitor,
                                             gpointer self);
  void displays_changed();

  static void on_map_cb(GtkWidget* widget, gpointer self);
  static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer self);
  static void on_load_changed_cb(WebKitWebView* view, WebKitLoadEvent load_event, gpointer self);
  static void on_web_process_terminated_cb(WebKitWebView* view,
                                           WebKitWebProcessTerminationReason reason, gpointer self);
  static gboolean on_decide_policy_cb(WebKitWebView* view, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer self);

  MainThread& main_thread_;
  const std::string page_uri_;
  const bool layer_surface_;
  const bool past_bottom_edge_;
  const DrawingPath drawing_path_;
  bool ignore_mouse_ = false;
  std::function<void()> displays_changed_;
  bool displays_change_pending_ = false;
  bool page_hidden_ = false;
  std::function<void(bool shown)> shown_changed_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // Holds, orders and replays the events for the page; made before the web
  // view, so that it hears of the first load.
  std::shared_ptr<bridge::PageMailbox> mailbox_;
};

}  // namespace petalune::gtk
