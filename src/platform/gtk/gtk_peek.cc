// The link preview's web view: one per window, a child of the window's
// overlay laid over the page. It lives in its own ephemeral web context with
// none of the app's schemes and no bridge; it loads web pages only, and
// refuses popups, downloads and permission requests.
#include "platform/gtk/gtk_internal.h"

#include <algorithm>
#include <cmath>

namespace tolvane::platform {

namespace {

std::string scheme_of(const std::string& uri) {
  std::string scheme = uri.substr(0, uri.find(':'));
  for (char& c : scheme) c = static_cast<char>(g_ascii_tolower(c));
  return scheme;
}

gboolean peek_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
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
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (web || empty_frame)) return FALSE;
  webkit_policy_decision_ignore(decision);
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

}  // namespace

WebKitWebContext* GtkPlatform::peek_context() {
  if (peek_context_) return peek_context_;
  peek_context_ = webkit_web_context_new_ephemeral();
  webkit_web_context_set_cache_model(peek_context_, WEBKIT_CACHE_MODEL_WEB_BROWSER);
  g_signal_connect(peek_context_, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }),
                   nullptr);
  return peek_context_;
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

Status GtkPlatform::open_peek(const std::string& label, const std::string& url, const PeekPlace& place) {
  View* v = find(label);
  if (!v) return "window not found: " + label;
  auto it = peeks_.find(label);
  WebKitWebView* peek = it == peeks_.end() ? nullptr : it->second;
  if (!peek) {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    peek = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", peek_context(), "user-content-manager",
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
