#include "kwin_cursor.hpp"

#include <cstring>
#include <string>

#include "posix/private_file.hpp"

namespace petalune::gtk {

namespace {

constexpr const char* kPath = "/com/petalune/KwinCursor";
constexpr const char* kInterface = "com.petalune.KwinCursor";
constexpr const char* kMethod = "Moved";
// One name for the script in every run: a new run unloads what an ended one
// left behind before it loads its own.
constexpr const char* kPluginName = "petalune-cursor";

// The script, with the program's unique bus name to call filled in. It sends
// on every move and once at start; nothing while the pointer rests, when the
// last place stays true.
std::string script_text(const char* bus_name) {
  return std::string("const petalune = '") + bus_name +
         "';\n"
         "function report() {\n"
         "  const at = workspace.cursorPos;\n"
         "  callDBus(petalune, '" +
         kPath + "', '" + kInterface + "', '" + kMethod +
         "', at.x, at.y);\n"
         "}\n"
         "workspace.cursorPosChanged.connect(report);\n"
         "report();\n";
}

std::string name_owner(GDBusConnection* bus, const char* name) {
  GVariant* owner = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
      nullptr);
  if (owner == nullptr) {
    return {};
  }
  const char* unique = nullptr;
  g_variant_get(owner, "(&s)", &unique);
  std::string found = unique;
  g_variant_unref(owner);
  return found;
}

GVariant* call_kwin(GDBusConnection* bus, const char* path, const char* interface,
                    const char* method, GVariant* args, const GVariantType* reply) {
  GError* error = nullptr;
  GVariant* result =
      g_dbus_connection_call_sync(bus, "org.kde.KWin", path, interface, method, args, reply,
                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, 2000, nullptr, &error);
  if (error != nullptr) {
    g_error_free(error);
  }
  return result;
}

GVariant* call_scripting(GDBusConnection* bus, const char* method, GVariant* args,
                         const GVariantType* reply) {
  return call_kwin(bus, "/Scripting", "org.kde.kwin.Scripting", method, args, reply);
}

// Runs the loaded script with this id, and only it, through its own object:
// /Scripting/Script<id> in KWin 6, /<id> in KWin 5. Scripting's start() would
// run it too, but also every other script that is loaded and not running,
// and reread which of the user's packaged scripts KWin loads.
bool run_script(GDBusConnection* bus, gint32 id) {
  // Appended rather than "literal" + std::to_string(id): GCC 12 at -O2
  // reports a false -Wrestrict on that concatenation.
  for (const char* prefix : {"/Scripting/Script", "/"}) {
    std::string path(prefix);
    path.append(std::to_string(id));
    if (GVariant* ran = call_kwin(bus, path.c_str(), "org.kde.kwin.Script", "run", nullptr,
                                  nullptr)) {
      g_variant_unref(ran);
      return true;
    }
  }
  return false;
}

// A number of any of the types a script's number may arrive as.
std::optional<double> number(GVariant* value) {
  if (value == nullptr) {
    return std::nullopt;
  }
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(value);
    std::optional<double> found = number(inner);
    g_variant_unref(inner);
    return found;
  }
  switch (g_variant_classify(value)) {
    case G_VARIANT_CLASS_DOUBLE:
      return g_variant_get_double(value);
    case G_VARIANT_CLASS_INT32:
      return g_variant_get_int32(value);
    case G_VARIANT_CLASS_UINT32:
      return g_variant_get_uint32(value);
    case G_VARIANT_CLASS_INT64:
      return static_cast<double>(g_variant_get_int64(value));
    case G_VARIANT_CLASS_UINT64:
      return static_cast<double>(g_variant_get_uint64(value));
    default:
      return std::nullopt;
  }
}

}  // namespace

KwinCursor::KwinCursor(GDBusConnection* bus) : bus_(bus) {}

KwinCursor::~KwinCursor() {
  if (filter_ != 0) {
    g_dbus_connection_remove_filter(bus_, filter_);
  }
  g_object_unref(bus_);
}

std::unique_ptr<KwinCursor> KwinCursor::start(const std::optional<std::filesystem::path>& folder) {
  // KWin runs the script with the user's rights: it goes only where no one
  // else can plant a link for it to follow or write code into it.
  if (!folder) {
    return nullptr;
  }
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) {
    return nullptr;
  }
  std::unique_ptr<KwinCursor> cursor(new KwinCursor(bus));
  cursor->kwin_ = name_owner(bus, "org.kde.KWin");
  if (cursor->kwin_.empty()) {
    return nullptr;  // no KWin on this bus
  }
  // A filter rather than an exported object: it sees the calls on GDBus's
  // own thread, whatever number types the script's values arrive as.
  cursor->filter_ =
      g_dbus_connection_add_filter(bus, &KwinCursor::on_message, cursor.get(), nullptr);

  // KWin reads the script from a file, which must outlive the load.
  Result<std::filesystem::path> written = write_fresh_private_file(
      *folder, "com.petalune.kwin-cursor.js", script_text(g_dbus_connection_get_unique_name(bus)));
  if (!written) {
    return nullptr;
  }
  const std::filesystem::path file = *written;
  cursor->script_file_ = file;
  if (GVariant* gone = call_scripting(bus, "unloadScript", g_variant_new("(s)", kPluginName),
                                      G_VARIANT_TYPE("(b)"))) {
    g_variant_unref(gone);
  }
  GVariant* loaded = call_scripting(
      bus, "loadScript", g_variant_new("(ss)", file.c_str(), kPluginName), G_VARIANT_TYPE("(i)"));
  if (loaded == nullptr) {
    return nullptr;  // no KWin here, or one without scripting
  }
  gint32 id = -1;
  g_variant_get(loaded, "(i)", &id);
  g_variant_unref(loaded);
  if (id < 0) {
    return nullptr;
  }
  if (!run_script(bus, id)) {
    return nullptr;
  }
  return cursor;
}

void KwinCursor::stop() {
  if (GVariant* gone = call_scripting(bus_, "unloadScript", g_variant_new("(s)", kPluginName),
                                      G_VARIANT_TYPE("(b)"))) {
    g_variant_unref(gone);
  }
  std::error_code ignored;
  std::filesystem::remove(script_file_, ignored);
}

std::optional<LogicalPoint> KwinCursor::latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

GDBusMessage* KwinCursor::on_message(GDBusConnection* bus, GDBusMessage* message, gboolean incoming,
                                     gpointer self) {
  if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL ||
      g_strcmp0(g_dbus_message_get_path(message), kPath) != 0 ||
      g_strcmp0(g_dbus_message_get_interface(message), kInterface) != 0 ||
      g_strcmp0(g_dbus_message_get_member(message), kMethod) != 0) {
    return message;
  }
  auto* cursor = static_cast<KwinCursor*>(self);
  const char* sender = g_dbus_message_get_sender(message);
  if (sender == nullptr || cursor->kwin_ != sender) {
    return message;  // not KWin: left to GDBus, which answers that no such object is here
  }
  GVariant* body = g_dbus_message_get_body(message);
  if (body != nullptr && g_variant_n_children(body) == 2) {
    GVariant* x = g_variant_get_child_value(body, 0);
    GVariant* y = g_variant_get_child_value(body, 1);
    const std::optional<double> at_x = number(x);
    const std::optional<double> at_y = number(y);
    g_variant_unref(x);
    g_variant_unref(y);
    if (at_x && at_y) {
      std::lock_guard lock(cursor->mutex_);
      cursor->latest_ = LogicalPoint{*at_x, *at_y};
    }
  }
  // KWin waits for an answer to each call; an empty one ends it.
  GDBusMessage* reply = g_dbus_message_new_method_reply(message);
  g_dbus_connection_send_message(bus, reply, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
  g_object_unref(reply);
  g_object_unref(message);
  return nullptr;
}

}  // namespace petalune::gtk
