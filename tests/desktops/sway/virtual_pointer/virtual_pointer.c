// A pointer for a headless wlroots compositor, which has no input device of
// its own: moves to absolute positions and clicks through wlroots' virtual
// pointer protocol, so the compositor routes the events as it would a
// mouse's. Usage: virtual-pointer WIDTH HEIGHT (the output's size); its
// commands: pointer_tool.h.
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "pointer_tool.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

static struct zwlr_virtual_pointer_manager_v1* manager;
static struct wl_seat* seat;
static struct zwlr_virtual_pointer_v1* pointer;
static unsigned width;
static unsigned height;

static void pick(struct wl_registry* registry, uint32_t name, const char* interface,
                 uint32_t version) {
  (void)version;
  if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  } else if (strcmp(interface, wl_seat_interface.name) == 0 && seat == NULL) {
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  }
}

static uint32_t now_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

static void move(unsigned x, unsigned y) {
  zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), x, y, width, height);
  zwlr_virtual_pointer_v1_frame(pointer);
}

static void click(void) {
  zwlr_virtual_pointer_v1_button(pointer, now_ms(), BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
  zwlr_virtual_pointer_v1_frame(pointer);
  zwlr_virtual_pointer_v1_button(pointer, now_ms(), BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
  zwlr_virtual_pointer_v1_frame(pointer);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s WIDTH HEIGHT  (the output's size)\n", argv[0]);
    return 2;
  }
  if (sscanf(argv[1], "%u", &width) != 1 || sscanf(argv[2], "%u", &height) != 1) {
    fprintf(stderr, "bad size\n");
    return 2;
  }
  struct wl_display* display = connect_to_globals(pick);
  if (display == NULL)
    return 1;
  if (manager == NULL) {
    fprintf(stderr, "the compositor offers no virtual pointer\n");
    return 1;
  }
  pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
  int status = serve_pointer_commands(display, (struct pointer_actions){move, click});
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return status;
}
