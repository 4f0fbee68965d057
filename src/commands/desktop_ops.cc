/*
 * Both entry points wrap the path in a GFile and answer with a plain value. reveal tries a D-Bus
 * call first and falls back to launching the parent folder's URI, either at once when there is no
 * session bus or later from the callback when the call fails. The GFile reference made in reveal
 * is released by whichever branch ends the work.
 */
#include "desktop_ops.h"

#include <gio/gio.h>

namespace tolvane::commands::desktop {
namespace {

// The local file implementation, so no desktop virtual-file daemon is needed.
GFile* local_file(const std::string& path) { return g_vfs_get_file_for_path(g_vfs_get_local(), path.c_str()); }

std::string open_folder_of(GFile* file) {
  GFile* parent = g_file_get_parent(file);
  // The root folder has no parent, so "/" opens itself; the extra reference lets the single unref
  // below serve both cases.
  GFile* target = parent ? parent : G_FILE(g_object_ref(file));
  char* uri = g_file_get_uri(target);
  GError* error = nullptr;
  std::string out;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
    out = error ? error->message : "Could not open the folder";
    g_clear_error(&error);
  }
  g_free(uri);
  g_object_unref(target);
  return out;
}

// Takes over the file reference passed as data. The fallback's error text is dropped, because
// reveal has returned by then.
void on_show_items(GObject* source, GAsyncResult* result, gpointer data) {
  GFile* file = G_FILE(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply) {
    g_variant_unref(reply);
  } else {
    g_clear_error(&error);
    open_folder_of(file);  // no file manager answers this interface
  }
  g_object_unref(file);
}

}  // namespace

bool trash(const std::string& path) {
  // An empty path would name the current folder.
  if (path.empty()) return false;
  GFile* file = local_file(path);
  GError* error = nullptr;
  gboolean ok = g_file_trash(file, nullptr, &error);
  g_clear_error(&error);
  g_object_unref(file);
  return ok;
}

std::string reveal(const std::string& path) {
  if (path.empty()) return "Could not show an empty path";
  GFile* file = local_file(path);
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    std::string out = open_folder_of(file);
    g_object_unref(file);
    return out;
  }
  char* uri = g_file_get_uri(file);
  const char* uris[] = {uri, nullptr};
  // The answer comes later on the main loop; the command itself answers at once.
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, on_show_items, file);
  // g_variant_new copied the string, so the URI can go while the call is still pending.
  g_free(uri);
  g_object_unref(bus);
  return {};
}

}  // namespace tolvane::commands::desktop
