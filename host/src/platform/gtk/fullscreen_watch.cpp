#include "fullscreen_watch.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace petalune::gtk {
namespace {

// Window managers keep the active window on the root window and each
// window's states on the window itself (EWMH).
constexpr const char* kActiveWindow = "_NET_ACTIVE_WINDOW";
constexpr const char* kState = "_NET_WM_STATE";
constexpr const char* kFullscreen = "_NET_WM_STATE_FULLSCREEN";
constexpr const char* kHidden = "_NET_WM_STATE_HIDDEN";
constexpr long kActiveWindowEvents = PropertyChangeMask | StructureNotifyMask;

Atom atom(GdkDisplay* display, const char* name) {
  return gdk_x11_get_xatom_by_name_for_display(display, name);
}

::Display* xdisplay(GdkDisplay* display) {
  return GDK_DISPLAY_XDISPLAY(display);
}

// A property holding a list of 32-bit items of one type (windows, atoms),
// up to `most` of them; empty when the window or the property is gone.
// Xlib hands 32-bit items back as longs.
std::vector<unsigned long> read_list_property(GdkDisplay* display, Window window,
                                              const char* property, Atom item_type, long most) {
  std::vector<unsigned long> items;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  gdk_x11_display_error_trap_push(display);
  if (XGetWindowProperty(xdisplay(display), window, atom(display, property), 0, most, False,
                         item_type, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && type == item_type && format == 32) {
    const auto* first = reinterpret_cast<const unsigned long*>(data);
    items.assign(first, first + count);
  }
  if (data != nullptr) {
    XFree(data);
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  return items;
}

}  // namespace

FullscreenWatch::FullscreenWatch(GtkWidget* overlay, Report report)
    : report_(std::move(report)), display_(gtk_widget_get_display(overlay)) {
  GdkWindow* root = gdk_screen_get_root_window(gtk_widget_get_screen(overlay));
  root_ = GDK_WINDOW_XID(root);
  // Through GDK, which keeps its own events on the root window in its mask.
  gdk_window_set_events(
      root, static_cast<GdkEventMask>(gdk_window_get_events(root) | GDK_PROPERTY_CHANGE_MASK));
  gdk_window_add_filter(nullptr, &FullscreenWatch::on_x_event, this);
  follow_active_window();
  update();
}

FullscreenWatch::~FullscreenWatch() {
  gdk_window_remove_filter(nullptr, &FullscreenWatch::on_x_event, this);
  stop_following();
}

void FullscreenWatch::follow_active_window() {
  ::Display* x = xdisplay(display_);
  const std::vector<unsigned long> windows =
      read_list_property(display_, root_, kActiveWindow, XA_WINDOW, 1);
  const unsigned long active = windows.size() == 1 ? windows.front() : 0;
  if (active == active_) {
    return;
  }
  stop_following();
  if (active == 0) {
    return;
  }
  // Another client's window: this adds our interest in its state and its
  // end to whatever we selected on it before, and is undone when it stops
  // being the active one.
  gdk_x11_display_error_trap_push(display_);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x, active, &attributes) != 0) {
    active_mask_before_ = attributes.your_event_mask;
    XSelectInput(x, active, active_mask_before_ | kActiveWindowEvents);
    active_ = active;
  }
  gdk_x11_display_error_trap_pop_ignored(display_);
}

void FullscreenWatch::stop_following() {
  if (active_ == 0) {
    return;
  }
  gdk_x11_display_error_trap_push(display_);
  XSelectInput(xdisplay(display_), active_, active_mask_before_);
  gdk_x11_display_error_trap_pop_ignored(display_);
  active_ = 0;
}

bool FullscreenWatch::active_is_fullscreen() const {
  if (active_ == 0) {
    return false;
  }
  const std::vector<unsigned long> states =
      read_list_property(display_, active_, kState, XA_ATOM, 64);
  const auto has = [&](const char* state) {
    return std::find(states.begin(), states.end(), atom(display_, state)) != states.end();
  };
  const bool fullscreen = has(kFullscreen);
  const bool hidden = has(kHidden);
  // A minimised full-screen window that stays active covers nothing.
  gdk_x11_display_error_trap_push(display_);
  XWindowAttributes attributes;
  const bool viewable = XGetWindowAttributes(xdisplay(display_), active_, &attributes) != 0 &&
                        attributes.map_state == IsViewable;
  gdk_x11_display_error_trap_pop_ignored(display_);
  return fullscreen && !hidden && viewable;
}

void FullscreenWatch::update() {
  report_(active_is_fullscreen());
}

GdkFilterReturn FullscreenWatch::on_x_event(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* self = static_cast<FullscreenWatch*>(data);
  const auto* event = static_cast<const XEvent*>(xevent);
  const unsigned long window = event->xany.window;
  switch (event->type) {
    case PropertyNotify:
      if (window == self->root_ && event->xproperty.atom == atom(self->display_, kActiveWindow)) {
        self->follow_active_window();
        self->update();
      } else if (window == self->active_ && self->active_ != 0 &&
                 event->xproperty.atom == atom(self->display_, kState)) {
        self->update();
      }
      break;
    case DestroyNotify:
      if (event->xdestroywindow.window == self->active_ && self->active_ != 0) {
        self->active_ = 0;  // gone, and its event mask with it
        self->update();
      }
      break;
    case UnmapNotify:
    case MapNotify:
      if (event->xany.window == self->active_ && self->active_ != 0) {
        self->update();
      }
      break;
    default:
      break;
  }
  // GDK still sees every event: the root window's are partly its own.
  return GDK_FILTER_CONTINUE;
}

std::unique_ptr<FullscreenWatch> watch_fullscreen(GtkWidget* overlay,
                                                  FullscreenWatch::Report report) {
  if (overlay == nullptr || !GDK_IS_X11_DISPLAY(gtk_widget_get_display(overlay))) {
    return nullptr;
  }
  return std::make_unique<FullscreenWatch>(overlay, std::move(report));
}

}  // namespace petalune::gtk
