#include "overlay_hiding.hpp"

#include <utility>

namespace petalune::gtk {

OverlayHiding::OverlayHiding(GtkWidget* overlay, HidingSources sources, bool catches_clicks,
                             Changed changed)
    : overlay_(overlay), changed_(std::move(changed)) {
  set(HideReason::kCatchesClicks, catches_clicks);
  if (sources.full_screen_window) {
    fullscreen_ = watch_fullscreen(
        overlay, [this](bool fullscreen) { set(HideReason::kFullScreenWindow, fullscreen); });
  }
  if (sources.screen_blank) {
    blank_ = watch_screen_blank(overlay,
                                [this](bool blanked) { set(HideReason::kScreenBlanked, blanked); });
  }
  if (sources.screen_lock) {
    lock_ = std::make_unique<ScreenLockWatch>(
        [this](bool active) { set(HideReason::kScreenSaver, active); },
        [this](bool locked) { set(HideReason::kSessionLocked, locked); });
  }
}

void OverlayHiding::set(HideReason reason, bool holds) {
  const std::optional<bool> shown = reasons_.set(reason, holds);
  if (!shown) {
    return;
  }
  if (*shown) {
    gtk_widget_show(overlay_);
  } else {
    // Unmapped, not destroyed: the page and its scene live on.
    gtk_widget_hide(overlay_);
  }
  changed_(*shown);
}

}  // namespace petalune::gtk
