#include "core/windows_ready.hpp"

#include <string>

#include "core/fatal.hpp"
#include "core/power_saving.hpp"
#include "core/tracker.hpp"
#include "core/tray.hpp"

namespace petalune {

namespace {

// Lays the window over the display that holds it. Without a display the
// window keeps its configured size where the window system put it.
void cover_display(Window& window) {
  Result<std::optional<Display>> display = window.current_display();
  if (!display || !display->has_value())
    return;
  const Display& found = **display;
  // Position before size; a failed move does not stop the resize.
  ignore(window.set_position(found.position));
  ignore(window.set_size(found.size));
}

}  // namespace

Status set_up(Shell& shell, const ActionSource& actions) {
  // Window actions report their own results; a failed one is dropped and the
  // next one runs.
  ignore(shell.set_activation_policy(ActivationPolicy::accessory));

  std::shared_ptr<Window> window = shell.window(kMainWindowLabel);
  if (!window)
    fatal("no window labelled \"" + std::string(kMainWindowLabel) + "\" with a web view");

  ignore(window->set_ignore_mouse(true));
  ignore(window->set_shadow(false));
  ignore(window->set_visible_on_all_workspaces(true));
  cover_display(*window);
  // Laid over its display again whenever the displays change: a stale frame
  // would leave blossoms over part of a screen, or off-screen.
  window->watch_displays([weak = std::weak_ptr<Window>(window)] {
    if (std::shared_ptr<Window> overlay = weak.lock())
      cover_display(*overlay);
  });

  follow_power_state(shell, window);

  // The window handle passes to the tracker; the set-up step is done with it.
  start_cursor_tracking(shell, std::move(window));

  return create_tray(shell, actions);
}

}  // namespace petalune
