// Hides the overlay while the active window is full-screen and shows it again
// when that ends, as a full-screen app on macOS gets a Space of its own that
// the overlay does not join. Watches X11 property changes, never polls.
#pragma once

#include <gtk/gtk.h>

#include <memory>

namespace petalune::gtk {

class FullscreenWatch {
 public:
  // Main thread, once the overlay is shown.
  explicit FullscreenWatch(GtkWidget* overlay);
  ~FullscreenWatch();
  FullscreenWatch(const FullscreenWatch&) = delete;
  FullscreenWatch& operator=(const FullscreenWatch&) = delete;

 private:
  static GdkFilterReturn on_x_event(GdkXEvent* xevent, GdkEvent* event, gpointer self);
  void follow_active_window();
  void stop_following();
  bool active_is_fullscreen() const;
  void update();

  GtkWidget* overlay_;
  GdkDisplay* display_;
  unsigned long root_;           // X11 Window ids
  unsigned long active_ = 0;     // 0: no active window
  long active_mask_before_ = 0;  // our event mask on it before we added ours
  bool hidden_ = false;          // hidden by us, so ours to show again
};

// The watch for the overlay, or none on a display that is not X11.
std::unique_ptr<FullscreenWatch> watch_fullscreen(GtkWidget* overlay);

}  // namespace petalune::gtk
