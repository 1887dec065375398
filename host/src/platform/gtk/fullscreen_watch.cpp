#include "fullscreen_watch.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <algorithm>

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

}  // namespace

FullscreenWatch::FullscreenWatch(GtkWidget* overlay)
    : overlay_(overlay), display_(gtk_widget_get_display(overlay)) {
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
  unsigned long active = 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  gdk_x11_display_error_trap_push(display_);
  if (XGetWindowProperty(x, root_, atom(display_, kActiveWindow), 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr && type == XA_WINDOW && format == 32 && count == 1) {
    active = *reinterpret_cast<unsigned long*>(data);
  }
  if (data != nullptr) {
    XFree(data);
  }
  gdk_x11_display_error_trap_pop_ignored(display_);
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
  ::Display* x = xdisplay(display_);
  bool fullscreen = false;
  bool hidden = false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  gdk_x11_display_error_trap_push(display_);
  if (XGetWindowProperty(x, active_, atom(display_, kState), 0, 64, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr && type == XA_ATOM && format == 32) {
    const auto* states = reinterpret_cast<const Atom*>(data);
    fullscreen = std::find(states, states + count, atom(display_, kFullscreen)) != states + count;
    hidden = std::find(states, states + count, atom(display_, kHidden)) != states + count;
  }
  if (data != nullptr) {
    XFree(data);
  }
  // A minimised full-screen window that stays active covers nothing.
  XWindowAttributes attributes;
  const bool viewable =
      XGetWindowAttributes(x, active_, &attributes) != 0 && attributes.map_state == IsViewable;
  gdk_x11_display_error_trap_pop_ignored(display_);
  return fullscreen && !hidden && viewable;
}

void FullscreenWatch::update() {
  const bool cover = active_is_fullscreen();
  if (cover && !hidden_ && gtk_widget_get_visible(overlay_)) {
    // Unmapped, not destroyed: the page and its scene live on.
    gtk_widget_hide(overlay_);
    hidden_ = true;
  } else if (!cover && hidden_) {
    gtk_widget_show(overlay_);
    hidden_ = false;
  }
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

std::unique_ptr<FullscreenWatch> watch_fullscreen(GtkWidget* overlay) {
  if (overlay == nullptr || !GDK_IS_X11_DISPLAY(gtk_widget_get_display(overlay))) {
    return nullptr;
  }
  return std::make_unique<FullscreenWatch>(overlay);
}

}  // namespace petalune::gtk
