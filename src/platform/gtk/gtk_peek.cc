// The link preview's web view: one per window, a child of the window's
// overlay laid over the page. It lives in an ephemeral web context of its own
// with none of the app's schemes and no bridge; it loads web pages only, and
// refuses popups, downloads, permission requests, printing and script dialogs.
// Its navigations are guarded here, every other request of its pages by the
// guard extension loaded into its web processes.
#include "platform/gtk/gtk_internal.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "commands/address_policy.h"
#include "platform/gtk/peek_origin.h"

namespace tolvane::platform {

namespace {

std::string scheme_of(const std::string& uri) {
  std::string scheme = uri.substr(0, uri.find(':'));
  for (char& c : scheme) c = static_cast<char>(g_ascii_tolower(c));
  return scheme;
}

// The address the preview was asked to show, and the origin the reader agreed
// to show although it is on this machine or its network (empty: none).
constexpr const char* kAskedKey = "tolvane-peek-asked";
constexpr const char* kAgreedOriginKey = "tolvane-peek-agreed-origin";

std::string view_text(WebKitWebView* view, const char* key) {
  auto* text = static_cast<const char*>(g_object_get_data(G_OBJECT(view), key));
  return text ? text : "";
}

const char kRefusedPage[] =
    "<!doctype html><meta charset=utf-8><body style=\"font:15px/1.5 sans-serif;color:#333;padding:28px\">"
    "<p><b>This page is not shown.</b></p><p>Its address belongs to this computer or its local network, "
    "which a link in a document does not reach on its own.</p></body>";

// Said in place of the view's own error page when a page does not load
// (offline, a name that does not resolve, a host that does not answer).
const char kUnreadablePage[] =
    "<!doctype html><meta charset=utf-8><title>Page not read</title>"
    "<body style=\"font:15px/1.5 sans-serif;color:#333;padding:28px\">"
    "<p><b>This page could not be read.</b></p><p>The computer may be offline, or the site did not answer.</p></body>";

gboolean on_peek_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar*, GError* error, gpointer) {
  // A load stopped on purpose (another address asked for, one refused above)
  // says nothing of its own.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      error->domain == WEBKIT_POLICY_ERROR)
    return FALSE;
  webkit_web_view_load_html(view, kUnreadablePage, "about:blank");
  return TRUE;
}

// A navigation held while its host name is looked up.
struct HeldNavigation {
  WebKitWebView* view;
  WebKitPolicyDecision* decision;
  std::string uri;
};

void on_host_resolved(GObject* resolver, GAsyncResult* result, gpointer data) {
  auto* held = static_cast<HeldNavigation*>(data);
  GList* addresses = g_resolver_lookup_by_name_finish(G_RESOLVER(resolver), result, nullptr);
  bool forbidden = false;
  for (GList* a = addresses; a && !forbidden; a = a->next) {
    GSocketAddress* socket = g_inet_socket_address_new(G_INET_ADDRESS(a->data), 0);
    struct sockaddr_storage native {};
    if (g_socket_address_to_native(socket, &native, sizeof native, nullptr))
      forbidden = commands::is_forbidden_address(reinterpret_cast<const struct sockaddr*>(&native));
    g_object_unref(socket);
  }
  if (addresses) g_resolver_free_addresses(addresses);
  if (!forbidden) {
    // A name that does not resolve fails in the view on its own.
    webkit_policy_decision_use(held->decision);
  } else {
    webkit_policy_decision_ignore(held->decision);
    // Say why in the view when it was the page the reader asked for; a refused
    // frame or redirect just does not load.
    if (gtk_widget_get_parent(GTK_WIDGET(held->view)) && held->uri == view_text(held->view, kAskedKey))
      webkit_web_view_load_html(held->view, kRefusedPage, "about:blank");
  }
  g_object_unref(held->decision);
  g_object_unref(held->view);
  delete held;
}

gboolean peek_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // What the view cannot show would become a download.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_mime_type_supported(response)) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string scheme = scheme_of(uri);
  bool web = scheme == "http" || scheme == "https";
  // Empty frames of a page are no navigation anywhere.
  bool empty_frame = uri == "about:blank" || uri == "about:srcdoc";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && empty_frame) return FALSE;
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || !web) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Pages, frames and redirects alike: an address of this machine or its
  // network (the same guard as the page fetch) loads only when the reader
  // agreed to its origin. The name is looked up without holding up the window.
  std::string host = web_host(uri);
  if (host.empty()) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  std::string agreed = view_text(view, kAgreedOriginKey);
  if (!agreed.empty() && web_origin(uri) == agreed) return FALSE;
  auto* held = new HeldNavigation{view, decision, uri};
  g_object_ref(view);
  g_object_ref(decision);
  GResolver* resolver = g_resolver_get_default();
  g_resolver_lookup_by_name_async(resolver, host.c_str(), nullptr, on_host_resolved, held);
  g_object_unref(resolver);
  return TRUE;
}

int px(double v) { return std::isfinite(v) ? static_cast<int>(std::lround(std::max(0.0, v))) : 0; }

constexpr const char* kPlaceKey = "tolvane-peek-place";

// The overlay gives the preview exactly its rectangle (a web view's own
// preferred size would not shrink with it).
gboolean child_position(GtkOverlay*, GtkWidget* child, GdkRectangle* out, gpointer) {
  auto* place = static_cast<GdkRectangle*>(g_object_get_data(G_OBJECT(child), kPlaceKey));
  if (!place) return FALSE;
  *out = *place;
  return TRUE;
}

// The folder of the request guard extension: beside the program, found from
// the program's own path, and written to by its owner only (every file in it
// is loaded into the preview's processes). Empty when it is not there.
std::string guard_folder() {
  gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
  if (!exe) return "";
  gchar* dir = g_path_get_dirname(exe);
  std::string folder = std::string(dir) + "/tolvane-peek";
  g_free(dir);
  g_free(exe);
  struct stat info {};
  std::string module = folder + "/peek-guard.so";
  for (const std::string& path : {folder, module}) {
    if (stat(path.c_str(), &info) != 0 || info.st_uid != geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH))) return "";
  }
  return folder;
}

const char kNoGuard[] = "The preview cannot guard the requests of a page, so it shows none.";

// Web sockets raise no request signal in the web process, so the guard
// extension never sees them: a content rule list of the view stops every web
// socket but those of the origin the reader agreed to. A socket's address is
// not looked up by the rules, so sockets to public hosts go too.
constexpr const char* kSocketRulesKey = "tolvane-peek-socket-rules";
constexpr const char* kRulesAddedKey = "tolvane-peek-rules-added";

std::string regex_escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string_view(".*+?^$()[]{}|\\").find(c) != std::string_view::npos) out += "\\\\";
    else if (c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string socket_rules(const std::string& agreed) {
  std::string rules = R"([{"trigger":{"url-filter":".*","resource-type":["websocket"]},"action":{"type":"block"}})";
  GUri* parsed = agreed.empty() ? nullptr : g_uri_parse(agreed.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (parsed) {
    std::string scheme = g_uri_get_scheme(parsed) == std::string("https") ? "wss" : "ws";
    int port = g_uri_get_port(parsed);
    std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    g_uri_unref(parsed);
    std::vector<std::string> forms{scheme + "://" + host + ":" + std::to_string(port) + "/"};
    if (port == (scheme == "wss" ? 443 : 80)) forms.push_back(scheme + "://" + host + "/");
    for (const std::string& form : forms)
      rules += R"(,{"trigger":{"url-filter":"^)" + regex_escaped(form) +
               R"(","resource-type":["websocket"]},"action":{"type":"ignore-previous-rules"}})";
  }
  return rules + "]";
}

void add_rules_once(WebKitWebView* view, WebKitUserContentFilter* rules) {
  if (g_object_get_data(G_OBJECT(view), kRulesAddedKey)) return;
  webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(view), rules);
  g_object_set_data(G_OBJECT(view), kRulesAddedKey, GINT_TO_POINTER(1));
}

// A view waiting for its context's socket rules before it loads anything.
struct WaitingView {
  WebKitWebView* view;
  WebKitWebContext* context;
};

void on_rules_compiled(GObject* store, GAsyncResult* result, gpointer data) {
  auto* waiting = static_cast<WaitingView*>(data);
  GError* error = nullptr;
  WebKitUserContentFilter* rules =
      webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
  if (!rules) {
    // Without them the view loads nothing: a page is shown guarded or not at all.
    g_warning("the preview's socket rules did not compile: %s", error ? error->message : "unknown error");
    g_clear_error(&error);
  } else {
    if (!g_object_get_data(G_OBJECT(waiting->context), kSocketRulesKey))
      g_object_set_data_full(G_OBJECT(waiting->context), kSocketRulesKey, webkit_user_content_filter_ref(rules),
                             reinterpret_cast<GDestroyNotify>(webkit_user_content_filter_unref));
    // A view closed meanwhile has left its window.
    if (gtk_widget_get_parent(GTK_WIDGET(waiting->view))) {
      add_rules_once(waiting->view, rules);
      webkit_web_view_load_uri(waiting->view, view_text(waiting->view, kAskedKey).c_str());
    }
    webkit_user_content_filter_unref(rules);
  }
  g_object_unref(store);
  g_object_unref(waiting->view);
  g_object_unref(waiting->context);
  delete waiting;
}

// Compiles the context's socket rules into a folder only this user reads,
// then loads the view's asked address with them in force.
void compile_rules_then_load(WebKitWebView* view, WebKitWebContext* context, const std::string& agreed) {
  static unsigned serial = 0;
  gchar* folder = g_build_filename(g_get_user_runtime_dir(), "tolvane-peek-rules", nullptr);
  g_mkdir_with_parents(folder, 0700);
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder);
  g_free(folder);
  std::string json = socket_rules(agreed);
  GBytes* source = g_bytes_new(json.data(), json.size());
  std::string id = "sockets-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  g_object_ref(view);
  g_object_ref(context);
  webkit_user_content_filter_store_save(store, id.c_str(), source, nullptr, on_rules_compiled,
                                        new WaitingView{view, context});
  g_bytes_unref(source);
}

}  // namespace

// One context per agreement: the guard in its processes knows the origin it
// allows from the start, so no request runs ahead of word of the agreement.
WebKitWebContext* GtkPlatform::peek_context(const std::string& agreed) {
  auto known = peek_contexts_.find(agreed);
  if (known != peek_contexts_.end()) return known->second;
  std::string folder = guard_folder();
  if (folder.empty()) return nullptr;
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_WEB_BROWSER);
  webkit_web_context_set_web_extensions_directory(context, folder.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(context, g_variant_new_string(agreed.c_str()));
  g_signal_connect(context, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }),
                   nullptr);
  peek_contexts_[agreed] = context;
  return context;
}

void GtkPlatform::apply_peek_place(WebKitWebView* peek, const std::string& label, const PeekPlace& place) {
  View* v = find(label);
  // The page measures in CSS pixels; the overlay in the view's own pixels.
  double zoom = v ? webkit_web_view_get_zoom_level(v->view) : 1.0;
  auto* rect = static_cast<GdkRectangle*>(g_object_get_data(G_OBJECT(peek), kPlaceKey));
  if (!rect) {
    rect = g_new0(GdkRectangle, 1);
    g_object_set_data_full(G_OBJECT(peek), kPlaceKey, rect, g_free);
  }
  *rect = GdkRectangle{px(place.x * zoom), px(place.y * zoom), std::max(1, px(place.width * zoom)),
                       std::max(1, px(place.height * zoom))};
  gtk_widget_queue_resize(GTK_WIDGET(peek));
}

Status GtkPlatform::open_peek(const std::string& label, const std::string& url, const PeekPlace& place, bool local) {
  View* v = find(label);
  if (!v) return "window not found: " + label;
  std::string agreed = local ? web_origin(url) : "";
  WebKitWebContext* context = peek_context(agreed);
  if (!context) return kNoGuard;
  auto it = peeks_.find(label);
  WebKitWebView* peek = it == peeks_.end() ? nullptr : it->second;
  // A view of another agreement runs in processes that allow another origin.
  if (peek && webkit_web_view_get_context(peek) != context) {
    close_peek(label);
    peek = nullptr;
  }
  if (!peek) {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    peek = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                        manager, nullptr));
    g_object_unref(manager);
    g_object_ref_sink(peek);
    WebKitSettings* settings = webkit_web_view_get_settings(peek);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    g_signal_connect(peek, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                       return nullptr;
                     }),
                     nullptr);
    g_signal_connect(peek, "decide-policy", G_CALLBACK(peek_policy), nullptr);
    g_signal_connect(peek, "load-failed", G_CALLBACK(on_peek_load_failed), nullptr);
    // A page in the preview never opens the print dialog or a script's alert,
    // confirm or prompt box of its own accord: it is shown, not trusted.
    g_signal_connect(peek, "print", G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation*, gpointer) -> gboolean {
                       return TRUE;
                     }),
                     nullptr);
    g_signal_connect(peek, "script-dialog",
                     G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer) -> gboolean {
                       // Unanswered: confirm says no, prompt gives nothing; leaving the page is never held up.
                       if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
                         webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
                       return TRUE;
                     }),
                     nullptr);
    g_signal_connect(peek, "permission-request",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, gpointer) -> gboolean {
                       webkit_permission_request_deny(request);
                       return TRUE;
                     }),
                     nullptr);
    GtkWidget* w = GTK_WIDGET(peek);
    gtk_widget_set_size_request(w, 1, 1);
    if (!g_object_get_data(G_OBJECT(v->page), kPlaceKey)) {
      g_signal_connect(v->page, "get-child-position", G_CALLBACK(child_position), nullptr);
      g_object_set_data(G_OBJECT(v->page), kPlaceKey, GINT_TO_POINTER(1));
    }
    apply_peek_place(peek, label, place);
    gtk_overlay_add_overlay(GTK_OVERLAY(v->page), w);
    gtk_widget_show(w);
    peeks_[label] = peek;
  }
  apply_peek_place(peek, label, place);
  g_object_set_data_full(G_OBJECT(peek), kAskedKey, g_strdup(url.c_str()), g_free);
  g_object_set_data_full(G_OBJECT(peek), kAgreedOriginKey, g_strdup(agreed.c_str()), g_free);
  auto* rules = static_cast<WebKitUserContentFilter*>(g_object_get_data(G_OBJECT(context), kSocketRulesKey));
  if (!rules) {
    compile_rules_then_load(peek, context, agreed);
    return std::nullopt;
  }
  add_rules_once(peek, rules);
  webkit_web_view_load_uri(peek, url.c_str());
  return std::nullopt;
}

void GtkPlatform::place_peek(const std::string& label, const PeekPlace& place, bool visible) {
  auto it = peeks_.find(label);
  if (it == peeks_.end()) return;
  apply_peek_place(it->second, label, place);
  gtk_widget_set_visible(GTK_WIDGET(it->second), visible);
}

void GtkPlatform::close_peek(const std::string& label) {
  auto it = peeks_.find(label);
  if (it == peeks_.end()) return;
  WebKitWebView* peek = it->second;
  peeks_.erase(it);
  // Later: the window holding it may be in the middle of its own destruction.
  later([peek] {
    gtk_widget_destroy(GTK_WIDGET(peek));
    g_object_unref(peek);
  });
}


}  // namespace tolvane::platform
