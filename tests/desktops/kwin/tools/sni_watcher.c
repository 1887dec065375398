// The part of a Plasma panel that a status item talks to: a
// StatusNotifierWatcher on the session bus, with a host registered (as the
// panel's tray is). It prints the service of every item that registers, one
// per line, so a test can see the program's item arrive where Plasma's tray
// would pick it up.
#include <gio/gio.h>
#include <stdio.h>

static const char* kInterface =
    "<node>"
    "  <interface name='org.kde.StatusNotifierWatcher'>"
    "    <method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>"
    "    <method name='RegisterStatusNotifierHost'><arg type='s' direction='in'/></method>"
    "    <property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "    <property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "    <property name='ProtocolVersion' type='i' access='read'/>"
    "    <signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "    <signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>"
    "    <signal name='StatusNotifierHostRegistered'/>"
    "  </interface>"
    "</node>";

static GPtrArray* items;

static void on_call(GDBusConnection* bus, const gchar* sender, const gchar* path,
                    const gchar* interface, const gchar* method, GVariant* parameters,
                    GDBusMethodInvocation* invocation, gpointer data) {
  (void)path;
  (void)data;
  const gchar* service = NULL;
  g_variant_get(parameters, "(&s)", &service);
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    // An item names its object path or its bus name; either way it lives on
    // the sender's connection.
    gchar* item = service[0] == '/' ? g_strconcat(sender, service, NULL) : g_strdup(service);
    g_ptr_array_add(items, item);
    g_dbus_connection_emit_signal(bus, NULL, "/StatusNotifierWatcher", interface,
                                  "StatusNotifierItemRegistered", g_variant_new("(s)", item),
                                  NULL);
    printf("%s\n", item);
    fflush(stdout);
  }
  g_dbus_method_invocation_return_value(invocation, NULL);
}

static GVariant* on_get(GDBusConnection* bus, const gchar* sender, const gchar* path,
                        const gchar* interface, const gchar* property, GError** error,
                        gpointer data) {
  (void)bus;
  (void)sender;
  (void)path;
  (void)interface;
  (void)error;
  (void)data;
  if (g_strcmp0(property, "RegisteredStatusNotifierItems") == 0) {
    return g_variant_new_strv((const gchar* const*)items->pdata, (gssize)items->len);
  }
  if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0) {
    return g_variant_new_boolean(TRUE);
  }
  return g_variant_new_int32(0);
}

static const GDBusInterfaceVTable kVTable = {on_call, on_get, NULL, {0}};

static void on_bus(GDBusConnection* bus, const gchar* name, gpointer data) {
  (void)name;
  (void)data;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, NULL);
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &kVTable,
                                    NULL, NULL, NULL);
  g_dbus_node_info_unref(node);
}

static void on_name(GDBusConnection* bus, const gchar* name, gpointer data) {
  (void)bus;
  (void)name;
  (void)data;
  printf("ready\n");
  fflush(stdout);
}

int main(void) {
  items = g_ptr_array_new_with_free_func(g_free);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE,
                 on_bus, on_name, NULL, NULL, NULL);
  g_main_loop_run(g_main_loop_new(NULL, FALSE));
  return 0;
}
