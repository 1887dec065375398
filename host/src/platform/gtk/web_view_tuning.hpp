// Engine settings that keep the overlay's frames cheap under software GL
// (Mesa llvmpipe) while the page stays transparent over the desktop.
#pragma once

#include <webkit2/webkit2.h>

#include "drawing_path.hpp"

namespace petalune::gtk {

// Sets the environment the web processes inherit; a value the user set
// already stays. Call before any other thread runs (before GTK starts).
void set_web_process_environment();

// Main thread, once, before the view loads its page.
void tune_web_view(WebKitWebView* view, DrawingPath path);

// The WebKitGTK release the program runs with (not the one it was built with).
EngineRelease running_engine_release();

// Main thread, before the window is shown: GTK draws the window straight
// into it instead of through a back buffer of its size for every frame.
void draw_straight_into(GtkWidget* window);

}  // namespace petalune::gtk
