// What the GTK backend's files share: the record of one document view and a
// few helpers for the main loop and the schemes. Not for use outside the backend.
#pragma once

#include <functional>
#include <string>

#include "platform/gtk/gtk_platform.h"

namespace tolvane::platform {

// The app origin with a trailing "/": what every document view's address starts with.
std::string app_prefix();

// Runs `f` on the main loop once it is idle.
void later(std::function<void()> f);

// Compares two secrets in time that does not depend on where they differ.
bool same_secret(const std::string& a, const std::string& b);

// Sends a window's key presses to its page first, once each, and what the
// page leaves alone to the menu's accelerators.
void route_keys(GtkWidget* toplevel);
// Runs `send` once every key and click the view's window took before it
// has reached the page, however long the page takes over them.
void send_in_turn(WebKitWebView* view, std::function<void()> send);

// Keeps the keys typed right after a click on `view` behind the click (see
// gtk_keys.cc); `manager` is the view's, for the page's word that it
// received it, which starts with the run's `key`.
void watch_clicks(WebKitWebView* view, WebKitUserContentManager* manager, const std::string& key);

// Set on a document view from the end of its page's process until its
// reload starts: the view drops keys then, so shortcuts go to the menu directly.
inline constexpr const char* kPageEndedKey = "tolvane-page-ended";

// Fails a scheme request with `text`.
void finish_error(WebKitURISchemeRequest* request, int code, const std::string& text);

struct GtkPlatform::View {
  std::string label;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* manager = nullptr;
  GtkWidget* page = nullptr;      // overlay holding the view, a notebook page
  GtkWidget* toplevel = nullptr;  // the GtkApplicationWindow that shows the page
  GtkWidget* tab = nullptr;        // the tab's label box with its close button
  GtkWidget* tab_label = nullptr;
  bool held = false;              // page and tab not yet in any window (created hidden)
  WindowSpec spec;
  unsigned background = 0;        // 0: the theme's own
  std::string page_title;
  bool edited = false;
  bool crashed = false;
  unsigned page_number = 0;       // rises when a page starts loading or its process ends
  bool closing = false;
  gint64 close_asked_at = 0;      // monotonic time of a close request still unanswered
  gint64 last_call_at = 0;        // monotonic time of the page's latest call
  gint64 recovered_at = 0;        // monotonic time the page was last reloaded after its process ended
  GtkPlatform* owner = nullptr;
};

}  // namespace tolvane::platform
