#include "testing/page_eval_hook.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

namespace petalune::gtk::testing {
namespace {

constexpr const char* kInterface = R"xml(
<node>
  <interface name="com.petalune.TestHook">
    <method name="Evaluate">
      <arg type="s" name="script" direction="in"/>
      <arg type="s" name="json" direction="out"/>
    </method>
    <method name="HideAndShowOverlay"/>
  </interface>
</node>)xml";

void on_evaluated(GObject* view, GAsyncResult* result, gpointer data) {
  auto* invocation = static_cast<GDBusMethodInvocation*>(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    g_dbus_method_invocation_return_gerror(invocation, error);
    g_error_free(error);
    return;
  }
  char* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", json ? json : "null"));
  g_free(json);
  g_object_unref(value);
}

void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer view) {
  if (g_strcmp0(method, "HideAndShowOverlay") == 0) {
    // What hiding the overlay for a while does (full screen, a locked
    // screen): on Wayland the window's surface is destroyed and made anew.
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    gtk_widget_hide(window);
    gtk_widget_show(window);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  if (g_strcmp0(method, "Evaluate") != 0) {
    g_dbus_method_invocation_return_dbus_error(invocation,
                                               "org.freedesktop.DBus.Error.UnknownMethod", method);
    return;
  }
  const gchar* script = nullptr;
  g_variant_get(parameters, "(&s)", &script);
  // As a function body, so that a promise the expression gives is awaited.
  gchar* body = g_strdup_printf("return (%s);", script);
  webkit_web_view_call_async_javascript_function(WEBKIT_WEB_VIEW(view), body, -1, nullptr, nullptr,
                                                 nullptr, nullptr, on_evaluated, invocation);
  g_free(body);
}

const GDBusInterfaceVTable kVTable = {on_method_call, nullptr, nullptr, {}};

void on_bus_acquired(GDBusConnection* connection, const gchar*, gpointer view) {
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
  g_dbus_connection_register_object(connection, "/com/petalune/TestHook", node->interfaces[0],
                                    &kVTable, view, nullptr, nullptr);
  g_dbus_node_info_unref(node);
}

}  // namespace

void install_page_eval_hook(WebKitWebView* view) {
  g_bus_own_name(G_BUS_TYPE_SESSION, "com.petalune.TestHook", G_BUS_NAME_OWNER_FLAGS_NONE,
                 on_bus_acquired, nullptr, nullptr, g_object_ref(view), g_object_unref);
}

}  // namespace petalune::gtk::testing
