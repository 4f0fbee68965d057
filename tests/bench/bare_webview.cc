// The baseline of the start-up benchmark: a bare WebKitGTK window showing
// one static page from a custom scheme, reporting its first painted frame.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The moments of its start, as the program reports its own ("host:NAME": ms
// since the epoch), so the benchmark can lay the two timelines side by side.
std::string moments;

void note(const char* name) {
  moments += std::string(moments.empty() ? "" : ",") + "\"host:" + name + "\":" +
             std::to_string(static_cast<double>(g_get_real_time()) / 1000.0);
}

const char kPage[] = "<!doctype html><html><head><title>Bare</title></head><body><h1>Bare</h1></body></html>";

void serve(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, sizeof kPage - 1, "text/html");
  g_object_unref(stream);
}

void painted(GObject* source, GAsyncResult* result, gpointer) {
  JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
  if (v) g_object_unref(v);
  note("painted");
  std::printf("first-paint\nhost {%s}\n", moments.c_str());
  std::fflush(stdout);
  std::_Exit(0);
}

void loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_STARTED) note("load-started");
  if (event == WEBKIT_LOAD_COMMITTED) note("load-committed");
  if (event != WEBKIT_LOAD_FINISHED) return;
  note("load-finished");
  webkit_web_view_call_async_javascript_function(
      view, "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))); return true;", -1,
      nullptr, nullptr, nullptr, nullptr, painted, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  note("main");
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1080, 760);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  g_signal_connect(view, "load-changed", G_CALLBACK(loaded), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://page/");
  note("load-asked");
  gtk_widget_show_all(window);
  note("shown");
  gtk_main();
  return 0;
}
