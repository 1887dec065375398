#include "pointer_tool.h"

#include <stdio.h>
#include <string.h>

// Kept for the connection's life: globals may come and go at any roundtrip.
static global_picker picker;

static void on_global(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version) {
  (void)data;
  picker(registry, name, interface, version);
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

struct wl_display* connect_to_globals(global_picker pick) {
  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "cannot connect to the Wayland display\n");
    return NULL;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  picker = pick;
  wl_registry_add_listener(registry, &registry_listener, NULL);
  // All globals are announced, and picked, before the first roundtrip ends.
  wl_display_roundtrip(display);
  return display;
}

static void answer(const char* text) {
  printf("%s\n", text);
  fflush(stdout);
}

int serve_pointer_commands(struct wl_display* display, struct pointer_actions actions) {
  // What the tool asked of the compositor on the way is in place.
  wl_display_roundtrip(display);
  answer("ready");
  char line[128];
  while (fgets(line, sizeof line, stdin) != NULL) {
    unsigned x = 0;
    unsigned y = 0;
    if (sscanf(line, "move %u %u", &x, &y) == 2) {
      actions.move(x, y);
    } else if (strncmp(line, "click", 5) == 0) {
      actions.click();
    } else {
      answer("unknown command");
      continue;
    }
    if (wl_display_roundtrip(display) < 0) {
      fprintf(stderr, "the compositor went away\n");
      return 1;
    }
    answer("ok");
  }
  return 0;
}
