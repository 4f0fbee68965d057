/*
 * Finds the embedded page for a request and packs it with its content type and, for HTML, its
 * security policy. answer calls resolve to settle on a table path, and from then on uses that
 * path, not the request, for the lookup, the type and the policy.
 */
#include "lib/serve.h"

#include "lib/config.h"
#include "lib/text.h"

namespace tolvane::serve {

namespace {

// Whole segments are compared, so "a/../b" is bad but "a..b" and "..." are not.
bool has_bad_segment(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return true;
  size_t start = 0;
  // The "<=" lets an empty path, or the empty piece after a final slash, pass through once and end
  // the loop.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view seg = path.substr(start, end - start);
    if (seg == "." || seg == "..") return true;
    start = end + 1;
  }
  return false;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

std::optional<std::string> resolve(const assets::Table& table, std::string_view request_path) {
  std::string_view raw = request_path;
  if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
  std::string path = text::utf8_lossy(text::percent_decode(raw));
  // This has to follow the decoding, or "%2e%2e" would pass as an ordinary name.
  if (has_bad_segment(path)) return std::nullopt;
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";
  // "/guide/" tries "/guide", "/guide.html", "/guide/index.html" and then "/index.html". An
  // unknown path therefore gets the landing page rather than nothing.
  for (const std::string& candidate :
       {"/" + path, "/" + path + ".html", "/" + path + "/index.html", std::string("/index.html")}) {
    if (assets::find(table, candidate)) return candidate;
  }
  return std::nullopt;
}

std::string content_type(std::string_view path) {
  struct Kind { std::string_view ext, type; };
  static constexpr Kind kinds[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".xml", "application/xml"},
      {".txt", "text/plain; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wasm", "application/wasm"},
  };
  // The comparison is case-sensitive: "a.PNG" falls through to the generic type.
  for (const Kind& k : kinds)
    if (ends_with(path, k.ext)) return std::string(k.type);
  return "application/octet-stream";
}

std::optional<PageAnswer> answer(const assets::Table& table, std::string_view request_path) {
  auto path = resolve(table, request_path);
  if (!path) return std::nullopt;
  // Cannot be null: resolve returns only paths it has just found in this same table.
  const assets::Entry* entry = assets::find(table, *path);
  auto body = assets::decompress(table, *entry);
  if (!body) return std::nullopt;
  PageAnswer out{*path, content_type(*path), std::move(*body), std::nullopt};
  if (ends_with(*path, ".html")) {
    // Both vectors hold views, so the table and `own` must stay alive until the policy is built.
    std::vector<std::string_view> global(table.script_hashes.begin(), table.script_hashes.end());
    auto own = assets::page_hashes(table, *path);
    std::vector<std::string_view> page(own.begin(), own.end());
    out.policy = config::content_security_policy(global, page);
  }
  return out;
}

}  // namespace tolvane::serve
