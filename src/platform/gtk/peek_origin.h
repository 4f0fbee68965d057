// The origin of a web address as the link preview's guard compares them:
// scheme, host and port, with the default port written out. A web socket
// belongs to the origin of the page scheme it runs over (ws: to http:,
// wss: to https:), so a page's own socket is of its own origin.
#pragma once

#include <glib.h>

#include <string>

namespace tolvane::platform {

inline std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(g_ascii_tolower(c));
  return text;
}

// The host of an address in lower case, without the brackets of an IPv6
// literal; empty when the address has none or does not parse.
inline std::string web_host(const std::string& uri) {
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return "";
  std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
  g_uri_unref(parsed);
  if (host.size() > 1 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return lower(host);
}

// "scheme://host:port" of an http, https, ws or wss address; empty for any
// other address or one without a host.
inline std::string web_origin(const std::string& uri) {
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return "";
  std::string scheme = lower(g_uri_get_scheme(parsed) ? g_uri_get_scheme(parsed) : "");
  int port = g_uri_get_port(parsed);
  g_uri_unref(parsed);
  if (scheme == "ws") scheme = "http";
  if (scheme == "wss") scheme = "https";
  if (scheme != "http" && scheme != "https") return "";
  std::string host = web_host(uri);
  if (host.empty()) return "";
  if (port < 0) port = scheme == "https" ? 443 : 80;
  return scheme + "://" + host + ":" + std::to_string(port);
}

}  // namespace tolvane::platform
