// Saves what GNOME Shell shows as a PNG file, through the shell's own
// screenshot API, for the GNOME session tests:
//   shell-screenshot FILE
// The shell answers org.gnome.Shell.Screenshot only to callers that own one
// of a few bus names (GNOME 50 keeps gnome-settings-daemon's media keys and
// the desktop portal); the test sessions run no settings daemon, so this
// tool owns the media keys' name on its own connection for the call.
#include <gio/gio.h>
#include <stdio.h>

#define ALLOWED_NAME "org.gnome.SettingsDaemon.MediaKeys"
#define DBUS_NAME_FLAG_DO_NOT_QUEUE 4
#define DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER 1

static int fail(const char* what, GError* error) {
  fprintf(stderr, "shell-screenshot: %s: %s\n", what, error != NULL ? error->message : "refused");
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  GError* error = NULL;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (bus == NULL) {
    return fail("no session bus", error);
  }
  GVariant* owned = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", ALLOWED_NAME, DBUS_NAME_FLAG_DO_NOT_QUEUE), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, NULL, &error);
  if (owned == NULL) {
    return fail("cannot ask for " ALLOWED_NAME, error);
  }
  guint32 answer = 0;
  g_variant_get(owned, "(u)", &answer);
  g_variant_unref(owned);
  if (answer != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
    return fail(ALLOWED_NAME " is someone else's", NULL);
  }
  // No cursor, no flash.
  GVariant* shot = g_dbus_connection_call_sync(
      bus, "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
      "org.gnome.Shell.Screenshot", "Screenshot", g_variant_new("(bbs)", FALSE, FALSE, argv[1]),
      G_VARIANT_TYPE("(bs)"), G_DBUS_CALL_FLAGS_NONE, 30000, NULL, &error);
  if (shot == NULL) {
    return fail("the shell took no screenshot", error);
  }
  gboolean taken = FALSE;
  g_variant_get(shot, "(b&s)", &taken, NULL);
  g_variant_unref(shot);
  if (!taken) {
    return fail("the shell took no screenshot", NULL);
  }
  g_object_unref(bus);
  return 0;
}
