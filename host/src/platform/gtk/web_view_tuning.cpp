#include "web_view_tuning.hpp"

namespace petalune::gtk {

void set_web_process_environment() {
  // Mesa's software rasteriser crashes the web process far less often with
  // its worker threads off; a real GPU ignores the setting.
  g_setenv("LP_NUM_THREADS", "0", FALSE);
  // The engine paints its layers with Skia on the CPU instead of through
  // GL. Under llvmpipe that "GPU" is the CPU anyway, and the GL detour
  // costs about an eighth more per frame; the layers are still composited,
  // so transparency is unchanged.
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}

void tune_web_view(WebKitWebView* view, DrawingPath path) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // Set outright either way, so that a change of the engine's default cannot
  // change the path: on releases whose non-composited path leaves a
  // transparent page's old frames on the screen (trails), only the
  // composited one clears them.
  webkit_settings_set_hardware_acceleration_policy(
      settings, path == DrawingPath::non_composited ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                                                    : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  // The page redraws one full-screen 2D canvas every frame from small cached
  // sprites and soft glows. Drawn on the GPU that is thousands of small
  // draws rasterised by llvmpipe on a machine without one; Skia's CPU
  // rasteriser draws the same frame for much less CPU, and the result is
  // still composited, so transparency is unchanged.
  webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
}

EngineRelease running_engine_release() {
  return {webkit_get_major_version(), webkit_get_minor_version(), webkit_get_micro_version()};
}

void draw_straight_into(GtkWidget* window) {
  // Deprecated in GTK 3, and still honoured for a native X11 window: the
  // frame no longer goes through a fresh window-sized pixmap in the X server.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_widget_set_double_buffered(window, FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace petalune::gtk
