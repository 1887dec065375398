// Takes the overlay off the screen while nothing of it could be seen (over
// a full-screen window, while the screen is locked or blanked) and while it
// would catch clicks. The one place that shows or hides the overlay. Unmapped, the
// web view's page is hidden, so the engine stops its animation frames and
// the program draws nothing; mapped again, the page goes on where it was.
// The overlay comes back only when the last of these reasons has ended.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "hide_reasons.hpp"
#include "desktop_parts.hpp"
#include "fullscreen_watch.hpp"
#include "screen_blank_watch.hpp"
#include "screen_lock_watch.hpp"

namespace petalune::gtk {

class OverlayHiding {
 public:
  // Called on the main thread after the overlay was hidden (false) or
  // shown again (true).
  using Changed = std::function<void(bool shown)>;

  // Main thread, once the overlay is made; it must outlive this object.
  // sources: the watchers to start. catches_clicks: the overlay starts
  // hidden until set(kCatchesClicks, false) says something now lets clicks
  // through it.
  OverlayHiding(GtkWidget* overlay, HidingSources sources, bool catches_clicks, Changed changed);
  OverlayHiding(const OverlayHiding&) = delete;
  OverlayHiding& operator=(const OverlayHiding&) = delete;

  // Main thread: whether `reason` holds now.
  void set(HideReason reason, bool holds);

 private:
  GtkWidget* overlay_;
  Changed changed_;
  HideReasons reasons_;
  // After the state they report into: they report while being made.
  std::unique_ptr<FullscreenWatch> fullscreen_;
  std::unique_ptr<ScreenBlankWatch> blank_;
  std::unique_ptr<ScreenLockWatch> lock_;
};

}  // namespace petalune::gtk
