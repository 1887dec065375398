#include "screen_blank_watch.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>

#include <utility>

namespace petalune::gtk {

ScreenBlankWatch::ScreenBlankWatch(GdkDisplay* display, unsigned long root, int event_base,
                                   Report report)
    : report_(std::move(report)), display_(display), root_(root), event_base_(event_base) {
  ::Display* x = GDK_DISPLAY_XDISPLAY(display_);
  gdk_window_add_filter(nullptr, &ScreenBlankWatch::on_x_event, this);
  gdk_x11_display_error_trap_push(display_);
  XScreenSaverSelectInput(x, root_, ScreenSaverNotifyMask);
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  const bool known = info != nullptr && XScreenSaverQueryInfo(x, root_, info) != 0;
  const bool blanked = known && info->state == ScreenSaverOn;
  if (info != nullptr) {
    XFree(info);
  }
  gdk_x11_display_error_trap_pop_ignored(display_);
  report_(blanked);
}

ScreenBlankWatch::~ScreenBlankWatch() {
  gdk_window_remove_filter(nullptr, &ScreenBlankWatch::on_x_event, this);
  gdk_x11_display_error_trap_push(display_);
  XScreenSaverSelectInput(GDK_DISPLAY_XDISPLAY(display_), root_, 0);
  gdk_x11_display_error_trap_pop_ignored(display_);
}

GdkFilterReturn ScreenBlankWatch::on_x_event(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* self = static_cast<ScreenBlankWatch*>(data);
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event->type == self->event_base_ + ScreenSaverNotify) {
    const auto* notify = reinterpret_cast<const XScreenSaverNotifyEvent*>(event);
    // "Cycle" asks a running saver to change its picture: still blanked.
    self->report_(notify->state != ScreenSaverOff);
  }
  return GDK_FILTER_CONTINUE;
}

std::unique_ptr<ScreenBlankWatch> watch_screen_blank(GtkWidget* overlay,
                                                     ScreenBlankWatch::Report report) {
  if (overlay == nullptr || !GDK_IS_X11_DISPLAY(gtk_widget_get_display(overlay))) {
    return nullptr;
  }
  GdkDisplay* display = gtk_widget_get_display(overlay);
  int event_base = 0;
  int error_base = 0;
  if (XScreenSaverQueryExtension(GDK_DISPLAY_XDISPLAY(display), &event_base, &error_base) == 0) {
    return nullptr;
  }
  const unsigned long root =
      GDK_WINDOW_XID(gdk_screen_get_root_window(gtk_widget_get_screen(overlay)));
  return std::make_unique<ScreenBlankWatch>(display, root, event_base, std::move(report));
}

}  // namespace petalune::gtk
