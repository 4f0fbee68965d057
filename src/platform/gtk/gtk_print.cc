#include "platform/gtk/gtk_print.h"

#include <gtk/gtkunixprint.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>

namespace tolvane::platform {
namespace {

struct Request {
  std::string label;
  std::optional<std::string> save_path;
  double width_pt = 0, height_pt = 0;
  std::function<void(bool)> done;
};

// A web view prints one operation at a time: a second one started while the
// first runs fails, and leaves the view unable to print again. Later requests
// for a busy view wait here (main thread only).
std::set<std::string> busy_labels;
std::map<std::string, std::deque<Request>> waiting;

void start_next(GtkPlatform& platform, const std::string& label);

// What one operation reports back; lives as long as the operation object.
struct Pending {
  GtkPlatform* platform;
  std::string label;
  std::function<void(bool)> done;
  bool failed = false;
  bool released = false;  // our reference on the operation is given back
  bool reported = false;

  // Only the first report counts; the view is then free for the next request.
  void report(std::optional<bool> ok) {
    if (reported) return;
    reported = true;
    auto f = std::move(done);
    done = nullptr;
    if (ok && f) f(*ok);
    f = nullptr;  // an operation that went away drops the report unsent
    GtkPlatform* p = platform;
    std::string l = label;
    p->post_main([p, l] { start_next(*p, l); });
  }
  ~Pending() { report(std::nullopt); }
};

constexpr const char* kPendingKey = "tolvane-print-pending";

Pending* pending_of(WebKitPrintOperation* op) {
  return static_cast<Pending*>(g_object_get_data(G_OBJECT(op), kPendingKey));
}

void on_failed(WebKitPrintOperation* op, GError* error, gpointer) {
  if (error) std::fprintf(stderr, "printing failed: %s\n", error->message);
  if (Pending* p = pending_of(op)) p->failed = true;
}

void on_finished(WebKitPrintOperation* op, gpointer) {
  Pending* p = pending_of(op);
  if (!p || p->released) return;  // a failed operation may finish twice
  p->report(!p->failed);
  p->released = true;
  // Our reference kept the operation alive until now; let go once the
  // signal has returned.
  g_idle_add(+[](gpointer op) -> gboolean {
    g_object_unref(op);
    return G_SOURCE_REMOVE;
  }, op);
}

// The printer that writes files, found once: its name is translated, so it is
// recognised by its backend. The lookup finishes through the main loop, and
// other requests may arrive while it runs: each waits for the same lookup, and
// only its end marks it done, so none takes a lookup under way for "no printer".
struct PrinterLookup {
  std::optional<std::string> name;
  bool started = false;
  bool done = false;
};

gboolean pick_file_printer(GtkPrinter* printer, gpointer data) {
  auto* lookup = static_cast<PrinterLookup*>(data);
  GtkPrintBackend* backend = gtk_printer_get_backend(printer);
  if (backend && std::strcmp(G_OBJECT_TYPE_NAME(backend), "GtkPrintBackendFile") == 0) {
    lookup->name = gtk_printer_get_name(printer);
    return TRUE;
  }
  return FALSE;
}

const std::optional<std::string>& file_printer() {
  static PrinterLookup lookup;
  if (!lookup.started) {
    lookup.started = true;
    // The end notice comes once every backend has answered or the search stopped.
    gtk_enumerate_printers(pick_file_printer, &lookup,
                           +[](gpointer data) { static_cast<PrinterLookup*>(data)->done = true; }, FALSE);
  }
  while (!lookup.done) g_main_context_iteration(nullptr, TRUE);
  return lookup.name;
}

// Starts one operation on a free view; the view is busy until it reports.
Status start(GtkPlatform& platform, Request r) {
  // Finding the file printer runs the main loop the first time, and another
  // request for this view may start meanwhile: then this one waits its turn.
  const std::optional<std::string>* printer = r.save_path ? &file_printer() : nullptr;
  if (busy_labels.count(r.label)) {
    waiting[r.label].push_back(std::move(r));
    return std::nullopt;
  }
  WebKitWebView* view = platform.web_view(r.label);
  if (!view) return "window not found: " + r.label;

  // A fresh settings and page setup each time: the system's defaults stay
  // untouched for the next print of another window.
  GtkPrintSettings* settings = gtk_print_settings_new();
  GtkPaperSize* paper = gtk_paper_size_new_custom("tolvane-page", "Page", r.width_pt, r.height_pt, GTK_UNIT_POINTS);
  GtkPageSetup* setup = gtk_page_setup_new();
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_paper_size(setup, paper);
  gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_POINTS);
  gtk_print_settings_set_paper_size(settings, paper);
  gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_paper_size_free(paper);

  if (r.save_path) {
    if (!*printer) {
      g_object_unref(settings);
      g_object_unref(setup);
      return std::string("No printer that writes PDF files is available");
    }
    GFile* file = g_file_new_for_path(r.save_path->c_str());
    gchar* uri = g_file_get_uri(file);
    gtk_print_settings_set_printer(settings, (*printer)->c_str());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    g_free(uri);
    g_object_unref(file);
  }

  WebKitPrintOperation* op = webkit_print_operation_new(view);
  webkit_print_operation_set_print_settings(op, settings);
  webkit_print_operation_set_page_setup(op, setup);
  g_object_unref(settings);
  g_object_unref(setup);
  busy_labels.insert(r.label);
  // Dropping the operation drops the report unsent, which the waiting command sees.
  g_object_set_data_full(G_OBJECT(op), kPendingKey, new Pending{&platform, r.label, std::move(r.done)},
                         +[](gpointer p) { delete static_cast<Pending*>(p); });
  g_signal_connect(op, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(op, "finished", G_CALLBACK(on_finished), nullptr);

  if (r.save_path) {
    webkit_print_operation_print(op);
    return std::nullopt;
  }
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  if (webkit_print_operation_run_dialog(op, parent) == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
    // A cancelled panel is an answer, not an error; nothing more will come.
    if (Pending* p = pending_of(op)) p->report(false);
    if (Pending* p = pending_of(op)) p->released = true;
    g_object_unref(op);
  }
  return std::nullopt;
}

void start_next(GtkPlatform& platform, const std::string& label) {
  busy_labels.erase(label);
  auto it = waiting.find(label);
  if (it == waiting.end()) return;
  Request next = std::move(it->second.front());
  it->second.pop_front();
  if (it->second.empty()) waiting.erase(it);
  // A window that went away drops the request unsent; its command answers at once.
  (void)start(platform, std::move(next));
}

}  // namespace

Status print_view(GtkPlatform& platform, const std::string& label, const std::optional<std::string>& save_path,
                  double width_pt, double height_pt, std::function<void(bool)> done) {
  if (!platform.on_main_thread()) {
    std::fprintf(stderr, "print must start on the main thread\n");
    std::abort();
  }
  if (!platform.web_view(label)) return "window not found: " + label;
  Request r{label, save_path, width_pt, height_pt, std::move(done)};
  if (busy_labels.count(label)) {
    waiting[label].push_back(std::move(r));
    return std::nullopt;
  }
  return start(platform, std::move(r));
}

}  // namespace tolvane::platform
