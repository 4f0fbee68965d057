/*
 * Fetches one HTML page with libcurl and returns either its text and two response headers or an
 * error string. fetch_html parses the URL, sets up one handle, then makes one request per loop
 * turn, following Location itself. During curl_easy_perform the callbacks fill the shared
 * Exchange: on_open_socket vets the address, on_header collects fields, and on_body decides from
 * them whether to read on. on_body ends a transfer by returning 0, so the loop needs the Exchange
 * flags to tell a deliberate stop from a failure. The registered command blocks a network worker
 * until the fetch ends.
 */
#include "fetch_page.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <mutex>

#include "address_policy.h"
#include "args.h"
#include "dispatcher.h"
#include "utf8.h"
#include "web_url.h"

namespace tolvane::commands {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Folds only A to Z, whatever the locale. The size test comes first because std::equal would read
// past a shorter b.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto low = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
           return low(x) == low(y);
         });
}

bool visible_ascii(std::string_view v) {
  return std::all_of(v.begin(), v.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return (u >= 0x20 && u <= 0x7E) || u == '\t';
  });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // libcurl hands over header lines with their line ending, so the back also loses CR and LF.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Finds "</head>" in any letter case.
std::size_t find_head_end(std::string_view buf, std::size_t from) {
  static constexpr std::string_view marker = "</head>";
  if (buf.size() < marker.size()) return std::string_view::npos;
  for (std::size_t i = from; i + marker.size() <= buf.size(); ++i) {
    if (iequals(buf.substr(i, marker.size()), marker)) return i;
  }
  return std::string_view::npos;
}

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of one request, shared with libcurl's callbacks.
struct Exchange {
  CURL* curl = nullptr;
  bool allow_loopback = false;
  bool refused_address = false;
  std::string refused_text;
  Headers headers;  // of the latest response only
  std::string body;
  bool checked_start = false;
  bool is_redirect = false;
  bool not_html = false;
  bool complete = false;  // stopped on purpose: head found or allowance used

  // Clears what one response left behind but keeps curl and allow_loopback, which hold for the
  // whole fetch.
  void reset() {
    headers.clear();
    body.clear();
    checked_start = is_redirect = not_html = complete = refused_address = false;
    refused_text.clear();
  }
};

long status_of(CURL* c) {
  long code = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

// The first Content-Type field decides. Parameters are cut at the semicolon, so "Text/HTML;
// charset=utf-8" is compared as "Text/HTML" and accepted; without the field the result is false.
bool html_media_type(const Headers& headers) {
  for (const auto& [name, value] : headers) {
    if (!iequals(name, "content-type")) continue;
    std::string_view v = value;
    v = trim(v.substr(0, v.find(';')));
    return iequals(v, "text/html") || iequals(v, "application/xhtml+xml");
  }
  return false;
}

std::size_t on_header(char* data, std::size_t size, std::size_t n, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  std::string_view line(data, size * n);
  if (line.rfind("HTTP/", 0) == 0) {
    ex->headers.clear();  // a new response (after an interim one) starts here
    return size * n;
  }
  auto colon = line.find(':');
  // Skips the blank line that ends the fields, and folded continuation lines, which start with a
  // space or tab.
  if (colon == std::string_view::npos || colon == 0 || line.front() == ' ' || line.front() == '\t') return size * n;
  ex->headers.emplace_back(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
  return size * n;
}

std::size_t on_body(char* data, std::size_t size, std::size_t n, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  const std::size_t len = size * n;
  // Judged once, on the first piece, when the headers are complete. Returning 0 for a non-empty
  // piece makes curl_easy_perform end with CURLE_WRITE_ERROR, which fetch_html accepts when one of
  // these flags is set.
  if (!ex->checked_start) {
    ex->checked_start = true;
    long status = status_of(ex->curl);
    if (status >= 300 && status <= 399) {
      ex->is_redirect = true;  // the body of a redirect is never read
      return 0;
    }
    if (!html_media_type(ex->headers)) {
      ex->not_html = true;
      return 0;
    }
  }
  const std::size_t start = ex->body.size();
  // Cannot underflow: reaching kFetchMaxBytes ends the transfer below, so start is still smaller
  // when a piece arrives.
  const std::size_t take = std::min(len, kFetchMaxBytes - start);
  ex->body.append(data, take);
  // The marker has 7 characters, so up to 6 of them may sit at the end of the earlier pieces. With
  // 16384 bytes stored the search resumes at 16378, and a "</he" there still meets its "ad>"
  // without rescanning the whole body.
  const std::size_t from = start >= 6 ? start - 6 : 0;
  if (find_head_end(ex->body, from) != std::string_view::npos || ex->body.size() >= kFetchMaxBytes) {
    ex->complete = true;
    return 0;  // stop reading: the head is all a card needs
  }
  return len;
}

// libcurl calls this after name resolution, with the address it is about to connect to, so a
// harmless-looking host name that resolves to a forbidden address is refused too.
curl_socket_t on_open_socket(void* user, curlsocktype, struct curl_sockaddr* addr) {
  auto* ex = static_cast<Exchange*>(user);
  const auto* sa = reinterpret_cast<const struct sockaddr*>(&addr->addr);
  if (is_forbidden_address(sa, ex->allow_loopback)) {
    ex->refused_address = true;
    ex->refused_text = address_text(sa);
    return CURL_SOCKET_BAD;
  }
  return ::socket(addr->family, addr->socktype | SOCK_CLOEXEC, addr->protocol);
}

// libcurl keeps only pointers to these lists, so they must live until the last transfer on the
// handle is over.
struct CurlHandle {
  CURL* c = curl_easy_init();
  curl_slist* request_headers = nullptr;
  curl_slist* connect_to = nullptr;
  ~CurlHandle() {
    curl_slist_free_all(request_headers);
    curl_slist_free_all(connect_to);
    if (c) curl_easy_cleanup(c);
  }
};

}  // namespace

// An empty optional means no usable value, which differs from a header sent with an empty value.
// Two values "a" and "b" give "a, b".
std::optional<std::string> joined_header(const Headers& headers, std::string_view name) {
  std::optional<std::string> out;
  for (const auto& [n, v] : headers) {
    if (!iequals(n, name) || !visible_ascii(v)) continue;
    if (out) {
      out->append(", ").append(v);
    } else {
      out = v;
    }
  }
  return out;
}

nlohmann::ordered_json to_json(const FetchedPage& page) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["url"] = page.url;
  out["html"] = page.html;
  out["frameOptions"] = page.frame_options ? nlohmann::ordered_json(*page.frame_options) : nullptr;
  out["policy"] = page.policy ? nlohmann::ordered_json(*page.policy) : nullptr;
  return out;
}

FetchOutcome fetch_html(const std::string& text, const FetchOptions& options) {
  auto fail = [](std::string e) { return FetchOutcome{std::nullopt, std::move(e)}; };
  std::string error;
  auto url = WebUrl::parse(text, error);
  if (!url) return fail(error);

  init_curl_once();
  CurlHandle h;
  if (!h.c) return fail("Could not start an HTTP request");
  Exchange ex;
  ex.curl = h.c;
  ex.allow_loopback = options.allow_loopback_for_tests;
  char errbuf[CURL_ERROR_SIZE];

  h.request_headers = curl_slist_append(nullptr, "Accept: text/html");
  curl_easy_setopt(h.c, CURLOPT_HTTPHEADER, h.request_headers);
  curl_easy_setopt(h.c, CURLOPT_USERAGENT, kFetchUserAgent);
  // Redirects come back as ordinary responses, so the loop can check each target before requesting
  // it.
  curl_easy_setopt(h.c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h.c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h.c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h.c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A proxy would be connected to instead of the site, bypassing the address check.
  curl_easy_setopt(h.c, CURLOPT_PROXY, "");
  curl_easy_setopt(h.c, CURLOPT_BUFFERSIZE, static_cast<long>(kFetchPiece));
  curl_easy_setopt(h.c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(h.c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h.c, CURLOPT_HEADERDATA, &ex);
  curl_easy_setopt(h.c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h.c, CURLOPT_WRITEDATA, &ex);
  curl_easy_setopt(h.c, CURLOPT_OPENSOCKETFUNCTION, on_open_socket);
  curl_easy_setopt(h.c, CURLOPT_OPENSOCKETDATA, &ex);
  if (!options.connect_to_for_tests.empty()) {
    // The two empty fields before the target match any host and any port.
    h.connect_to = curl_slist_append(nullptr, ("::" + options.connect_to_for_tests).c_str());
    curl_easy_setopt(h.c, CURLOPT_CONNECT_TO, h.connect_to);
  }

  // One deadline covers all hops: if the first request takes 1.2 s, the second gets at most 3.8 s.
  const auto deadline = std::chrono::steady_clock::now() + kFetchDeadline;
  for (int hop = 0; hop < kFetchMaxRequests; ++hop) {
    if (!url->allowed()) return fail("Refused URL: " + url->redacted());
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Must return here, because a CURLOPT_TIMEOUT_MS of 0 would mean no limit.
    if (left.count() <= 0) return fail(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));

    const std::string address = url->text();
    ex.reset();
    errbuf[0] = '\0';
    curl_easy_setopt(h.c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(h.c, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    CURLcode rc = curl_easy_perform(h.c);

    const bool stopped_on_purpose = rc == CURLE_WRITE_ERROR && (ex.is_redirect || ex.not_html || ex.complete);
    if (rc != CURLE_OK && !stopped_on_purpose) {
      // Consulted only after a failure, since another address of the same host may have connected.
      if (ex.refused_address)
        return fail("Refused URL: " + url->redacted() + " (private network address " + ex.refused_text + ")");
      return fail(errbuf[0] ? errbuf : curl_easy_strerror(rc));
    }

    long status = status_of(h.c);
    // A redirect with a body arrives as a write error and one without as CURLE_OK; both reach this
    // test.
    if (status >= 300 && status <= 399) {
      std::optional<std::string> location;
      for (const auto& [name, value] : ex.headers) {
        if (iequals(name, "location")) {
          location = value;
          break;
        }
      }
      if (!location || !visible_ascii(*location)) return fail("Redirect without a location");
      if (!url->resolve(*location, error)) return fail(error);
      // Four requests allow three redirects: a further one, at hop 3, fails here.
      if (hop == kFetchMaxRequests - 1) return fail("Too many redirects");
      continue;
    }
    // The second test covers a page with an empty body, for which on_body never made its check.
    if (ex.not_html || !html_media_type(ex.headers)) return fail("Not an HTML page");

    FetchedPage page;
    page.url = address;
    page.html = utf8_lossy(ex.body);
    page.frame_options = joined_header(ex.headers, "x-frame-options");
    page.policy = joined_header(ex.headers, "content-security-policy");
    return FetchOutcome{std::move(page), {}};
  }
  return fail("Too many redirects");
}

void register_fetch_page(Dispatcher& d) {
  d.add_async("fetch_page", [](const nlohmann::json& args, const Caller&, Respond respond) {
    ArgReader a(args, "fetch_page");
    FetchOutcome out = fetch_html(a.text("url"));
    respond(out.page ? Answer::json(to_json(*out.page)) : Answer::error(out.error));
  }, Lane::Network);
}

}  // namespace tolvane::commands
