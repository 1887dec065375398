// An X window that Petalune's GNOME Shell extension is asked to take over,
// as the program's overlay is, for the GNOME session tests:
//   claiming-window ORDER X Y WIDTH HEIGHT
// It is unmanaged (override-redirect), a flat magenta, and takes every
// click that the shell gives it. ORDER says whether the claim comes before
// the window is shown ("claim-first", as the program does it) or after the
// shell has it on screen ("map-first", as after the extension restarts).
// Prints "claimed" once the extension answered and "mapped" once the window
// is shown; stays until its input closes.
#include <X11/Xlib.h>
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int claim(Window window) {
  GError* error = NULL;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  GVariant* reply =
      bus == NULL ? NULL
                  : g_dbus_connection_call_sync(
                        bus, "com.petalune.Shell", "/com/petalune/Shell", "com.petalune.Shell1",
                        "Claim", g_variant_new("(u)", (guint32)window), NULL,
                        G_DBUS_CALL_FLAGS_NONE, 10000, NULL, &error);
  if (reply == NULL) {
    printf("error %s\n", error->message);
    return 0;
  }
  g_variant_unref(reply);
  printf("claimed\n");
  return 1;
}

static void map_and_wait(Display* display, Window window) {
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) break;
  }
  XSync(display, False);
  printf("mapped\n");
}

int main(int argc, char** argv) {
  if (argc != 6 || (strcmp(argv[1], "claim-first") != 0 && strcmp(argv[1], "map-first") != 0)) {
    fprintf(stderr, "usage: %s claim-first|map-first X Y WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  setvbuf(stdout, NULL, _IOLBF, 0);
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    printf("error no X display\n");
    return 1;
  }
  XSetWindowAttributes attributes;
  attributes.override_redirect = True;
  attributes.background_pixel = 0xff00ff;
  attributes.event_mask = StructureNotifyMask;
  Window window = XCreateWindow(display, DefaultRootWindow(display), atoi(argv[2]), atoi(argv[3]),
                                (unsigned)atoi(argv[4]), (unsigned)atoi(argv[5]), 0, CopyFromParent,
                                InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  XStoreName(display, window, "claiming-window");
  XSync(display, False);
  if (strcmp(argv[1], "claim-first") == 0) {
    if (!claim(window)) return 1;
    map_and_wait(display, window);
  } else {
    map_and_wait(display, window);
    // Until the shell has made the window's actor, it is not yet on screen.
    usleep(500000);
    if (!claim(window)) return 1;
  }
  char line[64];
  while (fgets(line, sizeof line, stdin) != NULL) {
  }
  XCloseDisplay(display);
  return 0;
}
