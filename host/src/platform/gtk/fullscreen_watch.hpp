// Reports whether the active window is full-screen, at start and whenever
// that changes: the overlay hides over it, as a full-screen app on macOS gets
// a Space of its own that the overlay does not join. Watches X11 property
// changes, never polls.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

namespace petalune::gtk {

class FullscreenWatch {
 public:
  // Called on the main thread with true while the active window covers the
  // screen; repeats are possible.
  using Report = std::function<void(bool fullscreen)>;

  // Main thread; reports the current state before it returns.
  FullscreenWatch(GtkWidget* overlay, Report report);
  ~FullscreenWatch();
  FullscreenWatch(const FullscreenWatch&) = delete;
  FullscreenWatch& operator=(const FullscreenWatch&) = delete;

 private:
  static GdkFilterReturn on_x_event(GdkXEvent* xevent, GdkEvent* event, gpointer self);
  void follow_active_window();
  void stop_following();
  bool active_is_fullscreen() const;
  void update();

  Report report_;
  GdkDisplay* display_;
  unsigned long root_;           // X11 Window ids
  unsigned long active_ = 0;     // 0: no active window
  long active_mask_before_ = 0;  // our event mask on it before we added ours
};

// The watch for the overlay's screen, or none on a display that is not X11.
std::unique_ptr<FullscreenWatch> watch_fullscreen(GtkWidget* overlay,
                                                  FullscreenWatch::Report report);

}  // namespace petalune::gtk
