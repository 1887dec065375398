// A pointer for a headless KWin, which has no input device of its own: moves
// to absolute positions and clicks through KWin's fake input protocol, which
// KWin routes as it would a mouse's events. Same commands as the wlroots
// virtual pointer, one per line on standard input:
//   move X Y       (logical pixels of the desktop)
//   click          (left button down and up)
// each answered "ok" once the compositor has seen it.
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

static struct org_kde_kwin_fake_input* fake_input;

static void on_global(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version) {
  (void)data;
  // Version 3 brought absolute motion.
  if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3) {
    fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3);
  }
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "cannot connect to the Wayland display\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (fake_input == NULL) {
    fprintf(stderr, "the compositor offers no fake input (version 3 or later)\n");
    return 1;
  }
  // KWin takes no event from a fake input client before it has asked.
  org_kde_kwin_fake_input_authenticate(fake_input, "petalune tests", "drives the pointer");
  wl_display_roundtrip(display);
  printf("ready\n");
  fflush(stdout);

  char line[128];
  while (fgets(line, sizeof line, stdin) != NULL) {
    unsigned x = 0;
    unsigned y = 0;
    if (sscanf(line, "move %u %u", &x, &y) == 2) {
      org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_int((int)x),
                                                      wl_fixed_from_int((int)y));
    } else if (strncmp(line, "click", 5) == 0) {
      org_kde_kwin_fake_input_button(fake_input, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
      org_kde_kwin_fake_input_button(fake_input, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
    } else {
      printf("unknown command\n");
      fflush(stdout);
      continue;
    }
    if (wl_display_roundtrip(display) < 0) {
      fprintf(stderr, "the compositor went away\n");
      return 1;
    }
    printf("ok\n");
    fflush(stdout);
  }
  wl_display_disconnect(display);
  return 0;
}
