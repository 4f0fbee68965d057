// Loaded into the web processes of the link preview only. The program's
// policy decisions see navigations alone; here every request a previewed
// page makes (images, scripts, style sheets, fetches, frames, redirects)
// passes the same address guard: an address of this computer or its network
// is refused unless it is of the one origin the reader agreed to show.
#include <netdb.h>
#include <sys/socket.h>
#include <webkit2/webkit-web-extension.h>

#include <string>
#include <unordered_map>

#include "commands/address_policy.h"
#include "platform/gtk/peek_origin.h"

namespace {

using tolvane::platform::lower;
using tolvane::platform::web_host;
using tolvane::platform::web_origin;

// The origin the reader agreed to though it is local (empty: none), fixed
// for the life of the process: the preview starts a process of its own per agreement.
std::string agreed_origin;

// Verdicts per host for a short while: a page asks for many resources of a
// few hosts, and each look-up holds the page's process up.
struct Verdict {
  bool forbidden;
  gint64 until;
};
std::unordered_map<std::string, Verdict> verdicts;
constexpr gint64 kVerdictLife = 10 * G_USEC_PER_SEC;

bool forbidden_host(const std::string& host) {
  gint64 now = g_get_monotonic_time();
  auto known = verdicts.find(host);
  if (known != verdicts.end() && known->second.until > now) return known->second.forbidden;
  struct addrinfo hints {};
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* found = nullptr;
  bool forbidden = false;
  // A name that does not resolve fails in the network on its own.
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0) {
    for (struct addrinfo* a = found; a && !forbidden; a = a->ai_next)
      forbidden = tolvane::commands::is_forbidden_address(a->ai_addr);
    freeaddrinfo(found);
  }
  verdicts[host] = Verdict{forbidden, now + kVerdictLife};
  return forbidden;
}

// TRUE cancels the request.
gboolean on_send_request(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  const char* text = webkit_uri_request_get_uri(request);
  if (!text) return TRUE;
  std::string uri = text;
  std::string scheme = lower(uri.substr(0, uri.find(':')));
  // Content the page holds itself goes nowhere.
  if (scheme == "data" || scheme == "blob" || scheme == "about") return FALSE;
  std::string origin = web_origin(uri);
  if (origin.empty()) return TRUE;
  if (!agreed_origin.empty() && origin == agreed_origin) return FALSE;
  return forbidden_host(web_host(uri)) ? TRUE : FALSE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* data) {
  if (data && g_variant_is_of_type(const_cast<GVariant*>(data), G_VARIANT_TYPE_STRING))
    agreed_origin = g_variant_get_string(const_cast<GVariant*>(data), nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
