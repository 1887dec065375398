// Sets the scale of GNOME Shell's one monitor through mutter's DisplayConfig
// D-Bus API, as the Displays settings do, for the GNOME session tests:
//   monitor-scale SCALE
// The monitor keeps its mode; the change lasts as long as the session.
// Prints "ok layout logical" where the shell then measures in logical pixels
// (the monitor's size divided by the scale), "ok layout physical" where it
// keeps device pixels, or "error ..." and ends with 1.
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>

#define APPLY_TEMPORARY 1
#define LAYOUT_LOGICAL 1

static int fail(const char* what, GError* error) {
  printf("error %s%s%s\n", what, error != NULL ? ": " : "", error != NULL ? error->message : "");
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s SCALE\n", argv[0]);
    return 2;
  }
  const double scale = atof(argv[1]);
  GError* error = NULL;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (bus == NULL) {
    return fail("no session bus", error);
  }
  GVariant* state = g_dbus_connection_call_sync(
      bus, "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
      "org.gnome.Mutter.DisplayConfig", "GetCurrentState", NULL, NULL, G_DBUS_CALL_FLAGS_NONE, 5000,
      NULL, &error);
  if (state == NULL) {
    return fail("GetCurrentState", error);
  }
  guint32 serial = 0;
  GVariant* monitors = NULL;
  GVariant* state_properties = NULL;
  g_variant_get(state, "(u@a((ssss)a(siiddada{sv})a{sv})*@a{sv})", &serial, &monitors, NULL,
                &state_properties);
  guint32 layout = 0;  // absent: device pixels
  g_variant_lookup(state_properties, "layout-mode", "u", &layout);
  g_variant_unref(state_properties);
  if (g_variant_n_children(monitors) != 1) {
    return fail("not exactly one monitor", NULL);
  }
  // The monitor's connector and the mode it runs in now.
  GVariant* monitor = g_variant_get_child_value(monitors, 0);
  const char* connector = NULL;
  GVariant* modes = NULL;
  g_variant_get(monitor, "((&ssss)@a(siiddada{sv})a{sv})", &connector, NULL, NULL, NULL, &modes,
                NULL);
  const char* current = NULL;
  for (gsize i = 0; i < g_variant_n_children(modes) && current == NULL; i++) {
    GVariant* mode = g_variant_get_child_value(modes, i);
    const char* id = NULL;
    GVariant* properties = NULL;
    g_variant_get(mode, "(&siiddad@a{sv})", &id, NULL, NULL, NULL, NULL, NULL, &properties);
    gboolean is_current = FALSE;
    if (g_variant_lookup(properties, "is-current", "b", &is_current) && is_current) {
      current = id;
    }
    g_variant_unref(properties);
    g_variant_unref(mode);
  }
  if (current == NULL) {
    return fail("the monitor has no current mode", NULL);
  }
  GVariantBuilder logical;
  g_variant_builder_init(&logical, G_VARIANT_TYPE("a(iiduba(ssa{sv}))"));
  GVariantBuilder assigned;
  g_variant_builder_init(&assigned, G_VARIANT_TYPE("a(ssa{sv})"));
  g_variant_builder_add(&assigned, "(ss@a{sv})", connector, current,
                        g_variant_new_array(G_VARIANT_TYPE("{sv}"), NULL, 0));
  g_variant_builder_add(&logical, "(iiduba(ssa{sv}))", 0, 0, scale, 0u, TRUE, &assigned);
  GVariant* applied = g_dbus_connection_call_sync(
      bus, "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
      "org.gnome.Mutter.DisplayConfig", "ApplyMonitorsConfig",
      g_variant_new("(uua(iiduba(ssa{sv}))@a{sv})", serial, APPLY_TEMPORARY, &logical,
                    g_variant_new_array(G_VARIANT_TYPE("{sv}"), NULL, 0)),
      NULL, G_DBUS_CALL_FLAGS_NONE, 5000, NULL, &error);
  if (applied == NULL) {
    return fail("ApplyMonitorsConfig", error);
  }
  g_variant_unref(applied);
  g_variant_unref(modes);
  g_variant_unref(monitor);
  g_variant_unref(monitors);
  g_variant_unref(state);
  g_object_unref(bus);
  printf("ok layout %s\n", layout == LAYOUT_LOGICAL ? "logical" : "physical");
  return 0;
}
