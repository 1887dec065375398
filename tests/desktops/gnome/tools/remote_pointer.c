// Drives GNOME Shell's pointer and keyboard through mutter's RemoteDesktop
// D-Bus API, for the GNOME session tests. Commands on stdin, one a line:
//   move X Y      puts the pointer at (X, Y) in logical pixels
//   click         presses and releases the left button
//   key KEYSYM... presses the keys in order (X keysyms, in decimal), then
//                 releases them in reverse order: "key 65515 65366" is
//                 Super+Page_Down
// Each answers "ok" (or "error ...") on stdout. The remote-desktop session
// belongs to this process's bus connection and ends with it.
//
// mutter takes only relative motion without a screen cast, so the pointer is
// first pushed into the bottom-right corner (the top-left one is GNOME's hot
// corner) and from then on moved by differences from where it is known to be.
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define BTN_LEFT 0x110

static GDBusConnection* bus;
static char* session_path;

static gboolean call(const char* method, GVariant* args, GError** error) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.gnome.Mutter.RemoteDesktop", session_path,
      "org.gnome.Mutter.RemoteDesktop.Session", method, args, NULL, G_DBUS_CALL_FLAGS_NONE, 5000,
      NULL, error);
  if (reply == NULL) {
    return FALSE;
  }
  g_variant_unref(reply);
  return TRUE;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  const double width = atof(argv[1]);
  const double height = atof(argv[2]);
  setvbuf(stdout, NULL, _IOLBF, 0);
  GError* error = NULL;
  bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (bus == NULL) {
    printf("error %s\n", error->message);
    return 1;
  }
  GVariant* created = g_dbus_connection_call_sync(
      bus, "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
      "org.gnome.Mutter.RemoteDesktop", "CreateSession", NULL, G_VARIANT_TYPE("(o)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, NULL, &error);
  if (created == NULL) {
    printf("error %s\n", error->message);
    return 1;
  }
  g_variant_get(created, "(o)", &session_path);
  g_variant_unref(created);
  if (!call("Start", NULL, &error)) {
    printf("error %s\n", error->message);
    return 1;
  }
  // Into the bottom-right corner, where the pointer stops at the last pixel,
  // in steps smaller than the screen: under mutter 50 one motion of twice
  // the screen's size left the pointer at the top edge.
  double x = width - 1;
  double y = height - 1;
  for (int step = 0; step < 8; step++) {
    if (!call("NotifyPointerMotionRelative", g_variant_new("(dd)", width / 2, height / 2), &error)) {
      printf("error %s\n", error->message);
      return 1;
    }
  }
  printf("ready\n");

  char line[256];
  while (fgets(line, sizeof line, stdin) != NULL) {
    double to_x = 0;
    double to_y = 0;
    unsigned keysym = 0;
    gboolean ok = FALSE;
    g_clear_error(&error);
    if (sscanf(line, "move %lf %lf", &to_x, &to_y) == 2) {
      ok = call("NotifyPointerMotionRelative", g_variant_new("(dd)", to_x - x, to_y - y), &error);
      if (ok) {
        x = to_x;
        y = to_y;
      }
    } else if (strncmp(line, "click", 5) == 0) {
      ok = call("NotifyPointerButton", g_variant_new("(ib)", BTN_LEFT, TRUE), &error) &&
           call("NotifyPointerButton", g_variant_new("(ib)", BTN_LEFT, FALSE), &error);
    } else if (strncmp(line, "key ", 4) == 0) {
      unsigned keys[8];
      int count = 0;
      char* rest = line + 4;
      char* end = NULL;
      while (count < 8 && (keysym = (unsigned)strtoul(rest, &end, 10), end != rest)) {
        keys[count++] = keysym;
        rest = end;
      }
      ok = count > 0;
      for (int i = 0; ok && i < count; i++) {
        ok = call("NotifyKeyboardKeysym", g_variant_new("(ub)", keys[i], TRUE), &error);
      }
      for (int i = count - 1; ok && i >= 0; i--) {
        ok = call("NotifyKeyboardKeysym", g_variant_new("(ub)", keys[i], FALSE), &error);
      }
    } else {
      printf("error unknown command\n");
      continue;
    }
    if (ok) {
      printf("ok\n");
    } else {
      printf("error %s\n", error != NULL ? error->message : "?");
    }
  }
  call("Stop", NULL, NULL);
  return 0;
}
