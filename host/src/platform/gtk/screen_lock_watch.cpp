#include "screen_lock_watch.hpp"

#include <utility>

namespace petalune::gtk {
namespace {

constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kLoginManager = "org.freedesktop.login1.Manager";
constexpr const char* kLoginSession = "org.freedesktop.login1.Session";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

}  // namespace

ScreenLockWatch::ScreenLockWatch(Report saver, Report locked)
    : report_saver_(std::move(saver)),
      report_locked_(std::move(locked)),
      cancellable_(g_cancellable_new()) {
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_, &ScreenLockWatch::on_session_bus, this);
  g_bus_get(G_BUS_TYPE_SYSTEM, cancellable_, &ScreenLockWatch::on_system_bus, this);
}

ScreenLockWatch::~ScreenLockWatch() {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  if (session_bus_ != nullptr) {
    for (guint subscription : saver_subscriptions_) {
      if (subscription != 0) {
        g_dbus_connection_signal_unsubscribe(session_bus_, subscription);
      }
    }
    g_object_unref(session_bus_);
  }
  if (system_bus_ != nullptr) {
    if (session_subscription_ != 0) {
      g_dbus_connection_signal_unsubscribe(system_bus_, session_subscription_);
    }
    g_object_unref(system_bus_);
  }
  g_free(session_path_);
}

// ---- The screen savers on the session bus ----

void ScreenLockWatch::on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (bus == nullptr) {
    g_error_free(error);  // no session bus: nothing to hear
    return;
  }
  auto* self = static_cast<ScreenLockWatch*>(data);
  self->session_bus_ = bus;
  for (std::size_t i = 0; i < 2; ++i) {
    Saver& saver = self->savers_[i];
    // From any sender: the signal only hides the overlay, and the service
    // may start after us under a name we would have to follow.
    self->saver_subscriptions_[i] = g_dbus_connection_signal_subscribe(
        bus, nullptr, saver.name, "ActiveChanged", saver.path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        &ScreenLockWatch::on_saver_signal, &saver, nullptr);
    // Already active when we start (the program started behind the lock)?
    g_dbus_connection_call(bus, saver.name, saver.path, saver.name, "GetActive", nullptr,
                           G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                           self->cancellable_, &ScreenLockWatch::on_saver_answer, &saver);
  }
}

void ScreenLockWatch::on_saver_signal(GDBusConnection*, const char*, const char*, const char*,
                                      const char*, GVariant* parameters, gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
    return;
  }
  auto* saver = static_cast<Saver*>(data);
  gboolean active = FALSE;
  g_variant_get(parameters, "(b)", &active);
  saver->active = active != FALSE;
  saver->heard = true;
  saver->owner->report_saver();
}

void ScreenLockWatch::on_saver_answer(GObject* bus, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (reply == nullptr) {
    g_error_free(error);  // cancelled, or no such service
    return;
  }
  auto* saver = static_cast<Saver*>(data);
  gboolean active = FALSE;
  g_variant_get(reply, "(b)", &active);
  g_variant_unref(reply);
  if (!saver->heard) {
    saver->active = active != FALSE;
    saver->owner->report_saver();
  }
}

void ScreenLockWatch::report_saver() {
  report_saver_(savers_[0].active || savers_[1].active);
}

// ---- logind's lock mark on the system bus ----

void ScreenLockWatch::on_system_bus(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (bus == nullptr) {
    g_error_free(error);
    return;
  }
  auto* self = static_cast<ScreenLockWatch*>(data);
  self->system_bus_ = bus;
  // "auto": the session this process belongs to, or else its user's
  // graphical session.
  g_dbus_connection_call(bus, kLogin, kLoginPath, kLoginManager, "GetSession",
                         g_variant_new("(s)", "auto"), G_VARIANT_TYPE("(o)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, self->cancellable_,
                         &ScreenLockWatch::on_session_path, self);
}

void ScreenLockWatch::on_session_path(GObject* bus, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (reply == nullptr) {
    g_error_free(error);  // cancelled, no logind, or no session of ours
    return;
  }
  auto* self = static_cast<ScreenLockWatch*>(data);
  g_variant_get(reply, "(o)", &self->session_path_);
  g_variant_unref(reply);
  self->session_subscription_ = g_dbus_connection_signal_subscribe(
      self->system_bus_, kLogin, kProperties, "PropertiesChanged", self->session_path_,
      kLoginSession, G_DBUS_SIGNAL_FLAGS_NONE, &ScreenLockWatch::on_session_properties, self,
      nullptr);
  self->read_locked_hint();
}

void ScreenLockWatch::on_session_properties(GDBusConnection*, const char*, const char*, const char*,
                                            const char*, GVariant* parameters, gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) {
    return;
  }
  auto* self = static_cast<ScreenLockWatch*>(data);
  GVariant* changed = g_variant_get_child_value(parameters, 1);
  gboolean locked = FALSE;
  if (g_variant_lookup(changed, "LockedHint", "b", &locked)) {
    self->report_locked_(locked != FALSE);
  } else {
    // Only named as changed (or another property changed): ask.
    const char** invalidated = nullptr;
    g_variant_get_child(parameters, 2, "^a&s", &invalidated);
    if (invalidated != nullptr && g_strv_contains(invalidated, "LockedHint")) {
      self->read_locked_hint();
    }
    g_free(invalidated);
  }
  g_variant_unref(changed);
}

void ScreenLockWatch::read_locked_hint() {
  g_dbus_connection_call(system_bus_, kLogin, session_path_, kProperties, "Get",
                         g_variant_new("(ss)", kLoginSession, "LockedHint"), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable_,
                         &ScreenLockWatch::on_locked_hint, this);
}

void ScreenLockWatch::on_locked_hint(GObject* bus, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (reply == nullptr) {
    g_error_free(error);  // cancelled, or a logind without the property
    return;
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) {
    static_cast<ScreenLockWatch*>(data)->report_locked_(g_variant_get_boolean(value) != FALSE);
  }
  g_variant_unref(value);
  g_variant_unref(reply);
}

}  // namespace petalune::gtk
