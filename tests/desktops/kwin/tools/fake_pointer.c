// A pointer for a headless KWin, which has no input device of its own: moves
// to absolute positions and clicks through KWin's fake input protocol, which
// KWin routes as it would a mouse's events. Its commands: pointer_tool.h.
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>

#include "fake-input-client-protocol.h"
#include "pointer_tool.h"

static struct org_kde_kwin_fake_input* fake_input;

static void pick(struct wl_registry* registry, uint32_t name, const char* interface,
                 uint32_t version) {
  // Version 3 brought absolute motion.
  if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3) {
    fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3);
  }
}

static void move(unsigned x, unsigned y) {
  org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_int((int)x),
                                                  wl_fixed_from_int((int)y));
}

static void click(void) {
  org_kde_kwin_fake_input_button(fake_input, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
  org_kde_kwin_fake_input_button(fake_input, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
}

int main(void) {
  struct wl_display* display = connect_to_globals(pick);
  if (display == NULL)
    return 1;
  if (fake_input == NULL) {
    fprintf(stderr, "the compositor offers no fake input (version 3 or later)\n");
    return 1;
  }
  // KWin takes no event from a fake input client before it has asked.
  org_kde_kwin_fake_input_authenticate(fake_input, "petalune tests", "drives the pointer");
  int status = serve_pointer_commands(display, (struct pointer_actions){move, click});
  wl_display_disconnect(display);
  return status;
}
