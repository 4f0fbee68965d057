// Dialogs, the user's default handlers and the file manager.
#include "platform/gtk/gtk_internal.h"

#include "lib/text.h"

namespace tolvane::platform {

namespace {

// Shows dialogs without blocking and answers through callbacks, and hands addresses and files to
// other desktop programs. The open and save dialogs each set up a native chooser, add the filters
// and end in run_chooser, which keeps the callback until the response; the save dialog then
// narrows the list to one optional path. message_dialog keeps its own callback, so that being
// destroyed without a response still gives an answer. open_uri and reveal report their result
// directly, and reveal falls back to open_uri when the file manager cannot be reached.
void add_filters(GtkFileChooser* chooser, const FileDialogOptions& o) {
  for (const FileFilter& f : o.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& ext : f.extensions) {
      // Patterns are matched with regard to case, so each extension goes in as given and in upper
      // case: "png" gives "*.png" and "*.PNG".
      gchar* upper = g_ascii_strup(ext.c_str(), -1);
      gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
      gtk_file_filter_add_pattern(filter, (std::string("*.") + upper).c_str());
      g_free(upper);
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// Keeps the callback alive on the heap, since run_chooser has returned long before the user
// answers; the response handler deletes it.
struct ChooserJob {
  std::function<void(std::vector<std::string>)> done;
};

// Takes over the caller's reference to `native`, which the response handler drops last, so callers
// must not release it themselves. Any response other than accept gives `done` an empty list.
void run_chooser(GtkFileChooserNative* native, std::function<void(std::vector<std::string>)> done) {
  auto* job = new ChooserJob{std::move(done)};
  g_signal_connect(native, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                     auto* job = static_cast<ChooserJob*>(data);
                     std::vector<std::string> paths;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
                       for (GSList* f = files; f; f = f->next) {
                         // Each name is its own allocation, copied and then freed; g_slist_free
                         // releases only the list's nodes.
                         paths.emplace_back(static_cast<char*>(f->data));
                         g_free(f->data);
                       }
                       g_slist_free(files);
                     }
                     job->done(std::move(paths));
                     delete job;
                     g_object_unref(d);
                   }),
                   job);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace

void GtkPlatform::message_dialog(const std::string& label, const MessageOptions& o, std::function<void(bool)> done) {
  // The kinds "warning" and "error" win over the buttons; with any other kind, a cancel button
  // makes it a question and its absence plain information.
  GtkMessageType type = o.kind == "warning" ? GTK_MESSAGE_WARNING
                        : o.kind == "error" ? GTK_MESSAGE_ERROR
                        : o.cancel_label    ? GTK_MESSAGE_QUESTION
                                            : GTK_MESSAGE_INFO;
  // The message is passed as an argument to "%s", so a percent sign in it, as in "50% done", is
  // shown and not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(window_of(label), GTK_DIALOG_DESTROY_WITH_PARENT, type, GTK_BUTTONS_NONE,
                                             "%s", o.message.c_str());
  if (!o.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), o.title.c_str());
  if (!o.detail.empty()) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", o.detail.c_str());
  if (o.cancel_label) gtk_dialog_add_button(GTK_DIALOG(dialog), o.cancel_label->c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), o.ok_label.c_str(), GTK_RESPONSE_OK);
  // Where there is a cancel button, Enter picks it, so going ahead takes a deliberate choice.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), o.cancel_label ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  auto* callback = new std::function<void(bool)>(std::move(done));
  // The callback is owned by the signal connection, whose release function deletes it. The
  // response handler empties it after use, so the release that follows the dialog's destruction
  // does not answer a second time.
  g_signal_connect_data(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                          auto* f = static_cast<std::function<void(bool)>*>(data);
                          // Only the OK button means yes: Cancel and closing the dialog both
                          // answer false.
                          if (*f) (*f)(response == GTK_RESPONSE_OK);
                          *f = nullptr;
                          gtk_widget_destroy(GTK_WIDGET(d));
                        }),
                        callback, [](gpointer data, GClosure*) {
                          auto* f = static_cast<std::function<void(bool)>*>(data);
                          // Still set only when no response came, for example when the parent
                          // window was destroyed and took the dialog along; the caller then gets
                          // false.
                          if (*f) (*f)(false);
                          delete f;
                        },
                        GConnectFlags(0));
  gtk_widget_show(dialog);
}

void GtkPlatform::open_dialog(const std::string& label, const FileDialogOptions& o,
                              std::function<void(std::vector<std::string>)> done) {
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      o.title.empty() ? "Open" : o.title.c_str(), window_of(label),
      o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(native), o.multiple);
  add_filters(GTK_FILE_CHOOSER(native), o);
  // The path is taken as a folder here, while save_dialog splits its own into folder and file
  // name.
  if (o.default_path) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(native), o.default_path->c_str());
  run_chooser(native, std::move(done));
}

void GtkPlatform::save_dialog(const std::string& label, const FileDialogOptions& o,
                              std::function<void(std::optional<std::string>)> done) {
  GtkFileChooserNative* native = gtk_file_chooser_native_new(o.title.empty() ? "Save" : o.title.c_str(),
                                                             window_of(label), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr,
                                                             nullptr);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(native), TRUE);
  add_filters(GTK_FILE_CHOOSER(native), o);
  if (o.default_path) {
    const std::string& d = *o.default_path;
    // Splits at the last slash: "/home/a/x.txt" gives the folder "/home/a" and the name "x.txt". A
    // bare "x.txt" sets only the name and leaves the folder to GTK.
    size_t slash = d.rfind('/');
    if (slash == std::string::npos) {
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(native), text::utf8_lossy(d).c_str());
    } else {
      // A slash at position 0 is kept, so "/x.txt" gives the folder "/" and not an empty path.
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(native), d.substr(0, slash ? slash : 1).c_str());
      // The name field takes text; a name with unknown bytes shows them replaced.
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(native), text::utf8_lossy(d.substr(slash + 1)).c_str());
    }
  }
  // A cancelled chooser's empty list becomes std::nullopt; otherwise the single chosen path is the
  // first entry.
  run_chooser(native, [done = std::move(done)](std::vector<std::string> paths) {
    done(paths.empty() ? std::nullopt : std::optional<std::string>(paths.front()));
  });
}

// Success means the launch was accepted; otherwise the result is GLib's own message.
Status GtkPlatform::open_uri(const std::string& uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    std::string text = error ? error->message : "cannot open the address";
    if (error) g_error_free(error);
    return text;
  }
  return std::nullopt;
}

// Asks the file manager to show the file selected in its folder, waiting up to two seconds for the
// reply.
Status GtkPlatform::reveal(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  gchar* uri = g_file_get_uri(file);
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", uri);
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GError* error = nullptr;
  // With no bus both `r` and `error` stay null, which leads to the same fallback as a failed call.
  GVariant* r = bus ? g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                  "org.freedesktop.FileManager1", "ShowItems",
                                                  g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                  2000, nullptr, &error)
                    : nullptr;
  Status status;
  if (r) {
    g_variant_unref(r);
  } else {
    if (error) g_error_free(error);
    // No file manager on the bus: open the folder instead.
    GFile* parent = g_file_get_parent(file);
    gchar* parent_uri = parent ? g_file_get_uri(parent) : nullptr;
    // The root has no parent, so revealing "/" ends in the error text. Otherwise the status is
    // that of opening the parent folder.
    status = parent_uri ? open_uri(parent_uri) : Status("cannot reveal " + path);
    g_free(parent_uri);
    if (parent) g_object_unref(parent);
  }
  if (bus) g_object_unref(bus);
  g_free(uri);
  g_object_unref(file);
  return status;
}

}  // namespace tolvane::platform
