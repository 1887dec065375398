// What the tests' two pointer tools (wlroots' virtual pointer for sway, KWin's
// fake input) share: the connection that binds the globals a tool picks, and
// the commands pointer.js sends, one per line on standard input:
//   move X Y       (logical pixels of the output)
//   click          (left button down and up)
// each answered "ok" once the compositor has seen it.
#ifndef PETALUNE_TESTS_POINTER_TOOL_H
#define PETALUNE_TESTS_POINTER_TOOL_H

#include <wayland-client.h>

typedef void (*global_picker)(struct wl_registry* registry, uint32_t name, const char* interface,
                              uint32_t version);

// Connects to the session's display and hands every global to pick, which
// binds those the tool needs. NULL (said on standard error) without a display.
struct wl_display* connect_to_globals(global_picker pick);

struct pointer_actions {
  void (*move)(unsigned x, unsigned y);
  void (*click)(void);
};

// Says "ready", then serves commands until standard input ends. Returns the
// tool's exit status: 1 when the compositor went away.
int serve_pointer_commands(struct wl_display* display, struct pointer_actions actions);

#endif
