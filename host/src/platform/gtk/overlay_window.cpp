#include "overlay_window.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "bridge/page_bridge.hpp"
#include "core/display_choice.hpp"
#include "gsignal.hpp"
#include "layer_surface.hpp"
#include "web_view_tuning.hpp"

namespace petalune::gtk {

namespace {

// Any thread: runs task on the main thread after delay, unless the window is
// gone by then. Only a weak handle travels, so a late task cannot touch a
// destroyed window.
void post_while_open(std::weak_ptr<OverlayWindow> window, std::chrono::milliseconds delay,
                     std::function<void()> task) {
  MainThread::post(delay, [window = std::move(window), task = std::move(task)] {
    if (auto open = window.lock()) {
      task();
    }
  });
}

}  // namespace

OverlayWindow::OverlayWindow(MainThread& main_thread, std::string page_uri, OverlayWindowKind kind,
                             DrawingPath drawing_path)
    : main_thread_(main_thread),
      page_uri_(std::move(page_uri)),
      layer_surface_(kind == OverlayWindowKind::layer_surface),
      past_bottom_edge_(kind == OverlayWindowKind::x11_window_past_bottom_edge),
      drawing_path_(drawing_path) {}

std::shared_ptr<OverlayWindow> OverlayWindow::create(
    const WindowConfig& config, WebKitWebContext* context, std::string page_uri,
    MainThread& main_thread, const std::function<void(WebKitWebView*)>& observer,
    OverlayWindowKind kind, DrawingPath drawing_path) {
  std::shared_ptr<OverlayWindow> window(
      new OverlayWindow(main_thread, std::move(page_uri), kind, drawing_path));
  window->mailbox_ = bridge::PageMailbox::create(
      *window, [weak = std::weak_ptr<OverlayWindow>(window)](std::chrono::milliseconds delay,
                                                             std::function<void()> task) {
        post_while_open(weak, delay, std::move(task));
      });
  window->build(config, context, observer);
  return window;
}

void OverlayWindow::build(const WindowConfig& config, WebKitWebContext* context,
                          const std::function<void(WebKitWebView*)>& observer) {
  // An override-redirect window: a reparenting window manager would wrap a
  // normal window in a frame of its own that ignores our input shape and
  // catches the clicks. Unmanaged, the window also stays out of the taskbar
  // and the pager, shows on every workspace and gets no frame or shadow.
  // On Wayland the compositor does all of that for a layer surface, which
  // must start as an ordinary toplevel.
  window_ = gtk_window_new(layer_surface_ ? GTK_WINDOW_TOPLEVEL : GTK_WINDOW_POPUP);
  GtkWindow* window = GTK_WINDOW(window_);
  if (layer_surface_) {
    make_overlay_layer_surface(window);
  }
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, config.skip_taskbar);
  gtk_window_set_accept_focus(window, config.focusable);
  gtk_window_set_focus_on_map(window, config.focus);
  if (config.visible_on_all_workspaces) {
    gtk_window_stick(window);
  }

  if (config.transparent) {
    GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_));
    if (rgba != nullptr) {
      gtk_widget_set_visual(window_, rgba);
    }
    gtk_widget_set_app_paintable(window_, TRUE);
    connect(window_, "draw", &OverlayWindow::on_draw, this);
    if (drawing_path_ == DrawingPath::single_buffered) {
      draw_straight_into(window_);
    }
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* bridge =
      webkit_user_script_new(bridge::kPageBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                       "user-content-manager", content, nullptr));
  g_object_unref(content);
  if (config.transparent) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &clear);
  }
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_javascript(settings, TRUE);
  tune_web_view(view_, drawing_path_);

  // A non-resizable window takes the size its content asks for, so the web
  // view's size request is what sizes the window (a default size would
  // also act as a floor that set_size could not go below).
  gtk_widget_set_size_request(GTK_WIDGET(view_), static_cast<gint>(config.width),
                              static_cast<gint>(config.height));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  connect(window_, "map", &OverlayWindow::on_map_cb, this);
  connect(view_, "load-changed", &OverlayWindow::on_load_changed_cb, this);
  connect(view_, "web-process-terminated", &OverlayWindow::on_web_process_terminated_cb, this);
  connect(view_, "decide-policy", &OverlayWindow::on_decide_policy_cb, this);
  if (observer) {
    observer(view_);
  }
  webkit_web_view_load_uri(view_, page_uri_.c_str());
  if (config.visible) {
    gtk_widget_show_all(window_);
  }
}

OverlayWindow::~OverlayWindow() {
  mailbox_->close();
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(window_), this);
    g_signal_handlers_disconnect_by_data(gtk_widget_get_display(window_), this);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
}

gboolean OverlayWindow::on_draw(GtkWidget*, cairo_t* cr, gpointer) {
  // Clear to fully transparent; the web view draws the page on top.
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  return FALSE;
}

Status OverlayWindow::set_ignore_mouse(bool ignore) {
  return main_thread_.call([&]() -> Status {
    ignore_mouse_ = ignore;
    apply_input_shape();
    return success();
  });
}

void OverlayWindow::apply_input_shape() {
  // An empty input shape sends every pointer event to the windows beneath.
  // The shape of the toplevel also clips its child windows, so the web
  // view cannot catch anything either.
  if (ignore_mouse_) {
    cairo_region_t* nothing = cairo_region_create();
    gtk_widget_input_shape_combine_region(window_, nothing);
    cairo_region_destroy(nothing);
  } else {
    gtk_widget_input_shape_combine_region(window_, nullptr);
  }
}

void OverlayWindow::on_map_cb(GtkWidget*, gpointer self) {
  // Hiding a Wayland window destroys its surface, and GDK gives the new
  // surface of the next showing no input region (that is, all of it takes
  // input) until the region is set again. On X11 the shape survives; setting
  // it again changes nothing.
  static_cast<OverlayWindow*>(self)->apply_input_shape();
}

Status OverlayWindow::set_shadow(bool) {
  // An unmanaged, undecorated window has no shadow of its own to switch:
  // no window manager frame draws one, and the compositor sees no decorated
  // window to give one to.
  return success();
}

Status OverlayWindow::set_visible_on_all_workspaces(bool visible) {
  return main_thread_.call([&]() -> Status {
    // Unmanaged windows belong to no workspace and show on all of them; the
    // hint is kept for window managers that look at it anyway.
    if (visible) {
      gtk_window_stick(GTK_WINDOW(window_));
    } else {
      gtk_window_unstick(GTK_WINDOW(window_));
    }
    return success();
  });
}

Result<std::optional<Display>> OverlayWindow::current_display() {
  return main_thread_.call([&]() -> Result<std::optional<Display>> {
    if (gtk_widget_get_window(window_) == nullptr) {
      return Error{"the overlay window is not realized"};
    }
    // The compositor keeps a layer surface on its output, wherever that is.
    GdkMonitor* holder = layer_surface_ ? monitor() : monitor_to_cover();
    if (holder == nullptr) {
      return std::optional<Display>();
    }
    GdkRectangle area;
    gdk_monitor_get_geometry(holder, &area);
    const int scale = gdk_monitor_get_scale_factor(holder);
    const char* model = gdk_monitor_get_model(holder);
    Display display;
    display.name = model != nullptr ? model : "";
    display.position = {area.x * scale, area.y * scale};
    display.size = {static_cast<std::uint32_t>(std::max(0, area.width * scale)),
                    static_cast<std::uint32_t>(std::max(0, area.height * scale))};
    display.scale_factor = scale;
    return std::optional<Display>(display);
  });
}

GdkMonitor* OverlayWindow::monitor() const {
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  if (gdk_window == nullptr) {
    return nullptr;
  }
  return gdk_display_get_monitor_at_window(gtk_widget_get_display(window_), gdk_window);
}

GdkMonitor* OverlayWindow::monitor_to_cover() const {
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  if (gdk_window == nullptr) {
    return nullptr;
  }
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkMonitor* primary_monitor = gdk_display_get_primary_monitor(display);
  std::vector<Area> monitors;
  std::size_t primary = 0;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* each = gdk_display_get_monitor(display, i);
    GdkRectangle area;
    gdk_monitor_get_geometry(each, &area);
    if (each == primary_monitor) {
      primary = monitors.size();
    }
    monitors.push_back({static_cast<double>(area.x), static_cast<double>(area.y),
                        static_cast<double>(area.width), static_cast<double>(area.height)});
  }
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk_window, &frame);
  const std::optional<std::size_t> chosen =
      display_to_cover({static_cast<double>(frame.x), static_cast<double>(frame.y),
                        static_cast<double>(frame.width), static_cast<double>(frame.height)},
                       monitors, primary);
  return chosen ? gdk_display_get_monitor(display, static_cast<int>(*chosen)) : nullptr;
}

void OverlayWindow::watch_displays(std::function<void()> changed) {
  ignore(main_thread_.call([&]() -> Status {
    // A layer surface anchored to every edge follows its output by itself.
    if (layer_surface_) {
      return success();
    }
    const bool connected = static_cast<bool>(displays_changed_);
    displays_changed_ = std::move(changed);
    if (connected) {
      return success();
    }
    // X11: RandR's screen changes (a new size) and the monitors GDK makes
    // of them (a monitor resized, moved, plugged in or out).
    GdkScreen* screen = gtk_widget_get_screen(window_);
    connect(screen, "size-changed", &OverlayWindow::on_screen_changed_cb, this);
    connect(screen, "monitors-changed", &OverlayWindow::on_screen_changed_cb, this);
    GdkDisplay* display = gtk_widget_get_display(window_);
    connect(display, "monitor-added", &OverlayWindow::on_monitor_added_or_removed_cb, this);
    connect(display, "monitor-removed", &OverlayWindow::on_monitor_added_or_removed_cb, this);
    return success();
  }));
}

void OverlayWindow::on_screen_changed_cb(GdkScreen*, gpointer self) {
  static_cast<OverlayWindow*>(self)->displays_changed();
}

void OverlayWindow::on_monitor_added_or_removed_cb(GdkDisplay*, GdkMonitor*, gpointer self) {
  static_cast<OverlayWindow*>(self)->displays_changed();
}

void OverlayWindow::displays_changed() {
  if (displays_change_pending_) {
    return;
  }
  displays_change_pending_ = true;
  // Once GDK has read all of the change: it signals monitor by monitor.
  post_while_open(weak_from_this(), std::chrono::milliseconds(0), [this] {
    displays_change_pending_ = false;
    if (displays_changed_) {
      displays_changed_();
    }
  });
}

void OverlayWindow::watch_shown(std::function<void(bool shown)> shown) {
  ignore(main_thread_.call([&]() -> Status {
    shown_changed_ = std::move(shown);
    shown_changed_(!page_hidden_);
    return success();
  }));
}

void OverlayWindow::set_page_hidden(bool hidden) {
  page_hidden_ = hidden;
  mailbox_->set_page_hidden(hidden);
  if (shown_changed_) {
    shown_changed_(!hidden);
  }
}

Status OverlayWindow::set_position(DevicePosition position) {
  return main_thread_.call([&]() -> Status {
    if (layer_surface_) {
      // Anchored to every edge, the layer surface already sits at the
      // output's top-left corner, where the compositor keeps it.
      return success();
    }
    const double scale = gtk_widget_get_scale_factor(window_);
    gtk_window_move(GTK_WINDOW(window_), static_cast<gint>(std::lround(position.x / scale)),
                    static_cast<gint>(std::lround(position.y / scale)));
    return success();
  });
}

Status OverlayWindow::set_size(DeviceSize size) {
  return main_thread_.call([&]() -> Status {
    const double scale = gtk_widget_get_scale_factor(window_);
    const auto width = static_cast<gint>(std::lround(size.width / scale));
    auto height = static_cast<gint>(std::lround(size.height / scale));
    if (width <= 0 || height <= 0) {
      return Error{"the overlay cannot be made empty"};
    }
    if (past_bottom_edge_) {
      // One unit is at least one logical pixel of the shell's, whatever
      // XWayland's scale: mutter rounds a window's size up.
      height += 1;
    }
    gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
    gtk_window_resize(GTK_WINDOW(window_), width, height);
    return success();
  });
}

Result<DevicePosition> OverlayWindow::outer_position() {
  return main_thread_.call([&]() -> Result<DevicePosition> {
    GdkWindow* gdk_window = gtk_widget_get_window(window_);
    if (gdk_window == nullptr) {
      return Error{"the overlay window is not realized"};
    }
    if (layer_surface_) {
      // A Wayland client cannot learn where its surface is; the layer
      // surface covers its output, so its corner is the output's, in the
      // same space as the compositor's pointer position.
      GdkMonitor* holder = monitor();
      if (holder == nullptr) {
        return Error{"the overlay is on no output"};
      }
      GdkRectangle area;
      gdk_monitor_get_geometry(holder, &area);
      const int scale = gdk_monitor_get_scale_factor(holder);
      return DevicePosition{area.x * scale, area.y * scale};
    }
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk_window, &frame);
    const int scale = gdk_window_get_scale_factor(gdk_window);
    return DevicePosition{frame.x * scale, frame.y * scale};
  });
}

Result<double> OverlayWindow::scale_factor() {
  return main_thread_.call([&]() -> Result<double> {
    return static_cast<double>(gtk_widget_get_scale_factor(window_));
  });
}

// ---- Events ----

Status OverlayWindow::send(std::string_view event, std::string_view json_payload) {
  return mailbox_->send(event, json_payload);
}

void OverlayWindow::evaluate_script(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void OverlayWindow::reload_page() {
  // The web view starts a new web process for the load.
  webkit_web_view_load_uri(view_, page_uri_.c_str());
}

void OverlayWindow::on_load_changed_cb(WebKitWebView*, WebKitLoadEvent load_event, gpointer self) {
  bridge::PageMailbox& mailbox = *static_cast<OverlayWindow*>(self)->mailbox_;
  if (load_event == WEBKIT_LOAD_STARTED) {
    mailbox.load_started();
  } else if (load_event == WEBKIT_LOAD_FINISHED) {
    mailbox.load_finished();
  }
}

void OverlayWindow::on_web_process_terminated_cb(WebKitWebView*, WebKitWebProcessTerminationReason,
                                                 gpointer self) {
  static_cast<OverlayWindow*>(self)->mailbox_->web_process_terminated();
}

gboolean OverlayWindow::on_decide_policy_cb(WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer self) {
  // The overlay only ever shows its own page: no navigation elsewhere, no
  // new windows, no downloads.
  auto* window = static_cast<OverlayWindow*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri != nullptr && window->page_uri_ == uri) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

}  // namespace petalune::gtk
