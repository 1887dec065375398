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

void tune_web_view(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // Composited: with a transparent page only this path clears the previous
  // frame before the next one; without it (policy "never", or the DMA-BUF
  // renderer off) particles leave trails. Set outright so that a change of
  // the engine's default cannot bring them back.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  // The page redraws one full-screen 2D canvas every frame from small cached
  // sprites and soft glows. Drawn on the GPU that is thousands of small
  // draws rasterised by llvmpipe on a machine without one; Skia's CPU
  // rasteriser draws the same frame for much less CPU, and the result is
  // still composited, so transparency is unchanged.
  webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
}

}  // namespace petalune::gtk
