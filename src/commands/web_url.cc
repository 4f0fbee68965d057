/*
 * Parses, normalises and vets web addresses on top of libcurl's URL API. Text goes through
 * prepare_url_text into a curl handle, and normalise rewrites that handle in place, so text,
 * redacted and allowed read an address already in normal form. resolve takes the same path for a
 * redirect, on a duplicate of the handle. Neither parse nor resolve consults allowed, so a caller
 * has to ask it after each of them.
 */
#include "web_url.h"

#include <curl/curl.h>

namespace tolvane::commands {
namespace {

// Schemes libcurl cannot transfer still parse, which leaves it to allowed to turn them down.
constexpr unsigned kParseFlags = CURLU_NON_SUPPORT_SCHEME;

// An absent part comes back as nothing, while one that is present but empty comes back as an empty
// string; normalise depends on the difference.
std::optional<std::string> get(CURLU* u, CURLUPart part, unsigned flags = 0) {
  char* out = nullptr;
  if (curl_url_get(u, part, &out, flags) != CURLUE_OK || !out) return std::nullopt;
  std::string s(out);
  curl_free(out);
  return s;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

struct WebUrl::Handle {
  CURLU* u = curl_url();
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { curl_url_cleanup(u); }
};

WebUrl::WebUrl(std::unique_ptr<Handle> h) : h_(std::move(h)) {}
// Defaulted here because unique_ptr needs the complete Handle to destroy it. A moved-from object
// holds no handle and may only be assigned to or destroyed.
WebUrl::WebUrl(WebUrl&&) noexcept = default;
WebUrl& WebUrl::operator=(WebUrl&&) noexcept = default;
WebUrl::~WebUrl() = default;

std::string prepare_url_text(const std::string& text) {
  auto is_c0_or_space = [](unsigned char c) { return c <= 0x20; };
  std::size_t b = 0, e = text.size();
  while (b < e && is_c0_or_space(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && is_c0_or_space(static_cast<unsigned char>(text[e - 1]))) --e;
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = b; i < e; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t' || c == '\n' || c == '\r') continue;
    // A percent sign is copied as it is, so existing escapes are not encoded twice: "a b%20c"
    // becomes "a%20b%20c".
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`') {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::optional<WebUrl> WebUrl::parse(const std::string& text, std::string& error) {
  auto h = std::make_unique<Handle>();
  if (!h->u) {
    error = "out of memory";
    return std::nullopt;
  }
  CURLUcode rc = curl_url_set(h->u, CURLUPART_URL, prepare_url_text(text).c_str(), kParseFlags);
  if (rc != CURLUE_OK) {
    error = curl_url_strerror(rc);
    return std::nullopt;
  }
  WebUrl url(std::move(h));
  url.normalise();
  return url;
}

bool WebUrl::resolve(const std::string& location, std::string& error) {
  // Parse into a copy so that a failed resolution leaves this address intact.
  CURLU* copy = curl_url_dup(h_->u);
  // Setting a URL on a handle that already has one makes curl resolve it against the old address,
  // which is how relative targets work.
  CURLUcode rc = curl_url_set(copy, CURLUPART_URL, prepare_url_text(location).c_str(), kParseFlags);
  if (rc != CURLUE_OK) {
    curl_url_cleanup(copy);
    error = curl_url_strerror(rc);
    return false;
  }
  curl_url_cleanup(h_->u);
  h_->u = copy;
  normalise();
  return true;
}

void WebUrl::normalise() {
  if (auto scheme = get(h_->u, CURLUPART_SCHEME)) curl_url_set(h_->u, CURLUPART_SCHEME, lower(*scheme).c_str(), kParseFlags);
  if (auto host = get(h_->u, CURLUPART_HOST)) curl_url_set(h_->u, CURLUPART_HOST, lower(*host).c_str(), 0);
  // An explicit default port is no port at all.
  if (get(h_->u, CURLUPART_PORT) && !get(h_->u, CURLUPART_PORT, CURLU_NO_DEFAULT_PORT))
    curl_url_set(h_->u, CURLUPART_PORT, nullptr, 0);
  // "http://@host/" has an empty user name, which is no user name.
  auto user = get(h_->u, CURLUPART_USER);
  // Without this, allowed would refuse such an address for having a user name.
  if (user && user->empty() && !get(h_->u, CURLUPART_PASSWORD)) curl_url_set(h_->u, CURLUPART_USER, nullptr, 0);
}

std::string WebUrl::text() const { return get(h_->u, CURLUPART_URL, CURLU_NO_DEFAULT_PORT).value_or(""); }

std::string WebUrl::redacted() const {
  if (!get(h_->u, CURLUPART_USER) && !get(h_->u, CURLUPART_PASSWORD)) return text();
  CURLU* copy = curl_url_dup(h_->u);
  curl_url_set(copy, CURLUPART_USER, "***", 0);
  curl_url_set(copy, CURLUPART_PASSWORD, nullptr, 0);
  std::string out = get(copy, CURLUPART_URL, CURLU_NO_DEFAULT_PORT).value_or("");
  curl_url_cleanup(copy);
  return out;
}

bool WebUrl::allowed() const {
  auto scheme = get(h_->u, CURLUPART_SCHEME);
  if (!scheme || (*scheme != "http" && *scheme != "https")) return false;
  // The scheme's default port is not reported here: https passes on 443 but not on 8443.
  if (get(h_->u, CURLUPART_PORT, CURLU_NO_DEFAULT_PORT)) return false;
  if (get(h_->u, CURLUPART_USER) || get(h_->u, CURLUPART_PASSWORD)) return false;
  return true;
}

}  // namespace tolvane::commands
