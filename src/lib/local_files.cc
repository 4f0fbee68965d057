/*
 * Decides which local file a page address may load and which bytes of it to send. path_of_url and
 * token_of_url take the address apart, check turns a path into a resolved one below an allowed
 * root, and parse_range reads a range header against the file's size. None of them calls another:
 * comparing the token and opening the file are left to the caller, who should open the path that
 * check returns, since that is the one tested.
 */
#include "lib/local_files.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

#include "lib/config.h"
#include "lib/path_text.h"
#include "lib/text.h"

namespace tolvane::local_files {

namespace {

std::optional<std::string> real(const std::string& path) {
  char buf[PATH_MAX];
  if (!::realpath(path.c_str(), buf)) return std::nullopt;
  return std::string(buf);
}

// The slash after the root matters: with root /media, /media/a.png is inside but /mediax/a.png is
// not. The root itself does not count.
bool inside(std::string_view path, std::string_view root) {
  if (root == "/") return false;
  return path.size() > root.size() && path.substr(0, root.size()) == root && path[root.size()] == '/';
}

}  // namespace

std::vector<std::string> default_roots(const char* home) {
  std::vector<std::string> roots;
  if (home && home[0] == '/' && std::string_view(home) != "/") roots.emplace_back(home);
  for (const char* r : {"/tmp", "/media", "/run/media", "/mnt"}) roots.emplace_back(r);
  return roots;
}

std::variant<std::string, Refusal> check(std::string_view path, const std::vector<std::string>& roots) {
  if (path.empty() || path.front() != '/') return Refusal{"not an absolute path"};
  // realpath takes a C string and would stop at the NUL, resolving a shorter path than the one
  // given.
  if (path.find('\0') != std::string_view::npos) return Refusal{"NUL in path"};
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view seg = path.substr(start, end - start);
    if (seg == "." || seg == "..") return Refusal{"dot segment in path"};
    start = end + 1;
  }
  auto resolved = real(std::string(path));
  if (!resolved) return Refusal{"cannot resolve path"};
  bool ok = false;
  for (const std::string& root : roots) {
    if (root.empty() || root == "/") continue;
    // Roots are resolved as well, so that a root which is a symbolic link is compared in the same
    // form as the path. One that does not exist is skipped.
    auto real_root = real(root);
    if (real_root && inside(*resolved, *real_root)) { ok = true; break; }
  }
  if (!ok) return Refusal{"outside the allowed folders"};
  struct stat st{};
  if (::stat(resolved->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Refusal{"not a regular file"};
  return *resolved;
}

std::string token_of_url(std::string_view url) {
  // The fragment goes first, so a ? or t= behind # is not taken for the query.
  url = url.substr(0, url.find('#'));
  size_t q = url.find('?');
  if (q == std::string_view::npos) return {};
  std::string_view query = url.substr(q + 1);
  while (!query.empty()) {
    std::string_view pair = query.substr(0, query.find('&'));
    if (pair.substr(0, 2) == "t=") return std::string(pair.substr(2));
    if (pair.size() == query.size()) break;
    query.remove_prefix(pair.size() + 1);
  }
  return {};
}

std::optional<std::string> path_of_url(std::string_view url) {
  std::string prefix = std::string(config::kAssetScheme) + "://localhost/";
  if (url.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view rest = url.substr(prefix.size());
  // Cut before decoding, so that an encoded %3F or %23 stays part of the file name.
  size_t cut = rest.find_first_of("?#");
  if (cut != std::string_view::npos) rest = rest.substr(0, cut);
  // The page's text of the path, as every path the page holds (path_text.h).
  std::string path = path_text::from_page(text::percent_decode(rest));
  // The page encodes the path as one component; an unencoded form may lose
  // its leading slash in the URL, so put it back.
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  return path;
}

RangeAnswer parse_range(std::string_view h, std::uint64_t size) {
  RangeAnswer out;
  if (h.empty()) return out;
  if (h.substr(0, 6) != "bytes=") return out;
  h.remove_prefix(6);
  if (h.find(',') != std::string_view::npos) return out;  // several ranges: send it whole
  size_t dash = h.find('-');
  if (dash == std::string_view::npos) return out;
  auto num = [](std::string_view s, std::uint64_t& v) {
    // Nineteen digits cannot overflow: the largest such number is just under 10^19, below 2^64.
    if (s.empty() || s.size() > 19) return false;
    v = 0;
    for (char c : s) { if (c < '0' || c > '9') return false; v = v * 10 + (c - '0'); }
    return true;
  };
  std::string_view a = h.substr(0, dash), b = h.substr(dash + 1);
  std::uint64_t first = 0, last = 0;
  out.present = true;
  // A suffix range counts from the end: bytes=-200 of 1000 bytes gives 800 to 999, and a suffix
  // longer than the file covers all of it.
  if (a.empty()) {
    if (!num(b, last) || last == 0) { out.satisfiable = false; return out; }
    if (size == 0) { out.satisfiable = false; return out; }
    first = last >= size ? 0 : size - last;
    out.range = {first, size - 1};
    return out;
  }
  if (!num(a, first)) { out.present = false; return out; }
  // For an empty file, 0 avoids wrapping below zero, and the first >= size test then reports the
  // range as unsatisfiable.
  if (b.empty()) last = size ? size - 1 : 0;
  else if (!num(b, last) || last < first) { out.present = false; return out; }
  if (first >= size) { out.satisfiable = false; return out; }
  // The end is inclusive and clamped: bytes=500-2000 of 1000 bytes gives 500 to 999.
  if (last >= size) last = size - 1;
  out.range = {first, last};
  return out;
}

}  // namespace tolvane::local_files
