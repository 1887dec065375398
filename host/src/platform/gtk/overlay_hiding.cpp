#include "overlay_hiding.hpp"

#include <utility>

namespace petalune::gtk {

OverlayHiding::OverlayHiding(GtkWidget* overlay, Changed changed)
    : overlay_(overlay), changed_(std::move(changed)) {
  fullscreen_ = watch_fullscreen(
      overlay, [this](bool fullscreen) { set(HideReason::kFullScreenWindow, fullscreen); });
  blank_ = watch_screen_blank(overlay,
                              [this](bool blanked) { set(HideReason::kScreenBlanked, blanked); });
  lock_ = std::make_unique<ScreenLockWatch>(
      [this](bool active) { set(HideReason::kScreenSaver, active); },
      [this](bool locked) { set(HideReason::kSessionLocked, locked); });
}

void OverlayHiding::set(HideReason reason, bool holds) {
  const std::optional<bool> shown = reasons_.set(reason, holds);
  if (!shown) {
    return;
  }
  if (!*shown && gtk_widget_get_visible(overlay_)) {
    // Unmapped, not destroyed: the page and its scene live on.
    gtk_widget_hide(overlay_);
    hidden_ = true;
    changed_(false);
  } else if (*shown && hidden_) {
    gtk_widget_show(overlay_);
    hidden_ = false;
    changed_(true);
  }
}

}  // namespace petalune::gtk
