#include "power_watch.hpp"

#include <cstring>
#include <utility>

#include "gsignal.hpp"

namespace petalune::gtk {
namespace {

// The profile a power profiles service calls saving power.
constexpr const char* kPowerSaver = "power-saver";

bool cached_boolean(GDBusProxy* proxy, const char* property) {
  GVariant* value = proxy != nullptr ? g_dbus_proxy_get_cached_property(proxy, property) : nullptr;
  if (value == nullptr) {
    return false;
  }
  const bool set = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
  g_variant_unref(value);
  return set;
}

bool cached_text_is(GDBusProxy* proxy, const char* property, const char* text) {
  GVariant* value = proxy != nullptr ? g_dbus_proxy_get_cached_property(proxy, property) : nullptr;
  if (value == nullptr) {
    return false;
  }
  const bool same = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) &&
                    std::strcmp(g_variant_get_string(value, nullptr), text) == 0;
  g_variant_unref(value);
  return same;
}

}  // namespace

PowerWatch::PowerWatch(Report changed)
    : report_(std::move(changed)), cancellable_(g_cancellable_new()) {
  for (Source& source : sources_) {
    // Properties only: the proxy keeps them as the service announces them,
    // and reloads them when the service (re)starts under its name.
    g_dbus_proxy_new_for_bus(G_BUS_TYPE_SYSTEM, static_cast<GDBusProxyFlags>(G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS |
                                                          G_DBUS_PROXY_FLAGS_GET_INVALIDATED_PROPERTIES),
                             nullptr,
                             source.name, source.path, source.name, cancellable_,
                             &PowerWatch::on_proxy, &source);
  }
}

PowerWatch::~PowerWatch() {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  for (Source& source : sources_) {
    if (source.proxy != nullptr) {
      g_signal_handlers_disconnect_by_data(source.proxy, this);
      g_object_unref(source.proxy);
    }
  }
}

void PowerWatch::on_proxy(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, &error);
  if (proxy == nullptr) {
    g_error_free(error);  // cancelled, or no system bus
    return;
  }
  auto* source = static_cast<Source*>(data);
  PowerWatch* self = source->owner;
  source->proxy = proxy;
  connect(proxy, "g-properties-changed", &PowerWatch::on_properties_changed, self);
  connect(proxy, "notify::g-name-owner", &PowerWatch::on_owner_changed, self);
  self->report();
}

void PowerWatch::on_properties_changed(GDBusProxy*, GVariant*, const char* const*, gpointer self) {
  static_cast<PowerWatch*>(self)->report();
}

void PowerWatch::on_owner_changed(GObject*, GParamSpec*, gpointer self) {
  static_cast<PowerWatch*>(self)->report();
}

void PowerWatch::report() {
  PowerState power;
  power.on_battery = cached_boolean(sources_[0].proxy, "OnBattery");
  // A service of a current release answers under both names alike.
  power.power_saver = cached_text_is(sources_[1].proxy, "ActiveProfile", kPowerSaver) ||
                      cached_text_is(sources_[2].proxy, "ActiveProfile", kPowerSaver);
  report_(power);
}

}  // namespace petalune::gtk
