// A screenshot of an area of a KWin desktop, as a binary PPM on standard
// output (the form grim gives): usage  screenshot X Y WIDTH HEIGHT
// KWin's org.kde.KWin.ScreenShot2 writes the pixels into a pipe it is handed
// and answers the call with their layout. It writes only as fast as the pipe
// is read, so the pipe is read on a thread of its own while the call waits:
// a caller that waits for the answer first never gets one.
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

struct Pixels {
  int fd;
  GByteArray* bytes;
};

static gpointer read_all(gpointer data) {
  struct Pixels* pixels = data;
  guint8 chunk[65536];
  for (;;) {
    ssize_t got = read(pixels->fd, chunk, sizeof chunk);
    if (got <= 0) break;
    g_byte_array_append(pixels->bytes, chunk, (guint)got);
  }
  close(pixels->fd);
  return NULL;
}

static guint32 lookup_uint(GVariant* results, const char* key) {
  guint32 value = 0;
  g_variant_lookup(results, key, "u", &value);
  return value;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: %s X Y WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  int fds[2];
  if (pipe(fds) != 0) return 1;
  GError* error = NULL;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (bus == NULL) {
    fprintf(stderr, "no session bus: %s\n", error->message);
    return 1;
  }
  struct Pixels pixels = {fds[0], g_byte_array_new()};
  GThread* reader = g_thread_new("pipe", read_all, &pixels);
  GUnixFDList* handed = g_unix_fd_list_new_from_array(&fds[1], 1);  // takes fds[1]
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
  GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
      bus, "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureArea",
      g_variant_new("(iiuua{sv}h)", atoi(argv[1]), atoi(argv[2]), (guint32)atoi(argv[3]),
                    (guint32)atoi(argv[4]), &options, 0),
      G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, 20000, handed, NULL, NULL, &error);
  g_object_unref(handed);  // closes our copy of the write end: the reader sees the end
  if (reply == NULL) {
    fprintf(stderr, "CaptureArea failed: %s\n", error->message);
    return 1;
  }
  g_thread_join(reader);
  GVariant* results = g_variant_get_child_value(reply, 0);
  const guint32 width = lookup_uint(results, "width");
  const guint32 height = lookup_uint(results, "height");
  const guint32 stride = lookup_uint(results, "stride");
  const guint32 format = lookup_uint(results, "format");
  // QImage's 32-bit formats KWin uses: RGB32 (4), ARGB32 (5) and
  // ARGB32_Premultiplied (6) are 0xAARRGGBB words, B G R A in memory here.
  if (format < 4 || format > 6 || (guint64)stride * height > pixels.bytes->len) {
    fprintf(stderr, "unexpected image: format %u, %ux%u, stride %u, %u bytes\n", format, width,
            height, stride, pixels.bytes->len);
    return 1;
  }
  printf("P6\n%u %u\n255\n", width, height);
  for (guint32 row = 0; row < height; ++row) {
    const guint8* line = pixels.bytes->data + (gsize)row * stride;
    for (guint32 column = 0; column < width; ++column) {
      const guint8* bgra = line + column * 4;
      putchar(bgra[2]);
      putchar(bgra[1]);
      putchar(bgra[0]);
    }
  }
  return 0;
}
