// Reports whether the X server has blanked the screen: its screen saver is
// on, which also covers the display's power saving (the server turns its
// saver on when DPMS switches the monitor off). Told by the MIT-SCREEN-SAVER
// extension's notify events, never polled.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

namespace petalune::gtk {

class ScreenBlankWatch {
 public:
  // Called on the main thread with true while the screen is blanked;
  // repeats are possible.
  using Report = std::function<void(bool blanked)>;

  // Main thread; reports the current state before it returns.
  ScreenBlankWatch(GdkDisplay* display, unsigned long root, int event_base, Report report);
  ~ScreenBlankWatch();
  ScreenBlankWatch(const ScreenBlankWatch&) = delete;
  ScreenBlankWatch& operator=(const ScreenBlankWatch&) = delete;

 private:
  static GdkFilterReturn on_x_event(GdkXEvent* xevent, GdkEvent* event, gpointer self);

  Report report_;
  GdkDisplay* display_;
  unsigned long root_;  // X11 Window id
  int event_base_;
};

// The watch for the overlay's screen, or none where the display is not X11
// or its server lacks the extension.
std::unique_ptr<ScreenBlankWatch> watch_screen_blank(GtkWidget* overlay,
                                                     ScreenBlankWatch::Report report);

}  // namespace petalune::gtk
