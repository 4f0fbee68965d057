// Where a document view may go: the app stays on its origin, web links open
// in the user's browser, dropped files go to the page.
#include "platform/gtk/gtk_internal.h"

#include "lib/path_text.h"
#include "lib/text.h"

namespace tolvane::platform {

gboolean GtkPlatform::on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer self) {
  auto* p = static_cast<GtkPlatform*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string scheme = uri.substr(0, uri.find(':'));
  for (char& c : scheme) c = static_cast<char>(g_ascii_tolower(c));
  bool external = scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    if (external && webkit_navigation_action_is_user_gesture(action)) p->open_uri(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (uri.rfind(app_prefix(), 0) == 0 || uri == "about:blank" || scheme == "data" || scheme == "blob" ||
      scheme == "about")
    return FALSE;
  if (scheme == "file") {
    // A file dropped on the view: hand its path to the page instead of
    // replacing the application page with the file.
    webkit_policy_decision_ignore(decision);
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    std::string label;
    for (const auto& [l, v] : p->views_)
      if (v->view == view) label = l;
    if (path && !label.empty() && p->drop_handler_) p->drop_handler_(label, {path_text::to_page(path)});
    g_free(path);
    return TRUE;
  }
  if (external && webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
    // A link followed inside a document view opens in the user's browser.
    webkit_policy_decision_ignore(decision);
    p->open_uri(uri);
    return TRUE;
  }
  if (scheme == "http" || scheme == "https") return FALSE;  // frames may show web pages
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace tolvane::platform
