/*
 * Splits and joins paths purely as text. Both splitting functions cut the path with
 * `trimmed_length` first, so they look for the last separator in the same text.
 */
#include "paths.h"

namespace tolvane::commands {
namespace {

// Length of `path` once trailing separators and "." components are dropped,
// keeping a leading "/" (root) or a lone leading "." intact.
std::size_t trimmed_length(std::string_view path) {
  std::size_t len = path.size();
  for (;;) {
    while (len > 1 && path[len - 1] == '/') --len;
    // The "/" before the dot is required, so "b." and ".." stay whole. "a/b/./" shrinks from 6 to
    // 5, 4, then 3: "a/b".
    if (len >= 2 && path[len - 1] == '.' && path[len - 2] == '/') {
      len -= 1;  // drop "." and let the loop drop the "/"
      continue;
    }
    return len;
  }
}

}  // namespace

std::optional<std::string> final_name(std::string_view path) {
  std::size_t len = trimmed_length(path);
  std::string_view p = path.substr(0, len);
  if (p.empty() || p == "/" || p == ".") return std::nullopt;
  auto slash = p.rfind('/');
  std::string_view last = slash == std::string_view::npos ? p : p.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return std::nullopt;
  return std::string(last);
}

std::optional<std::string> parent_path(std::string_view path) {
  std::size_t len = trimmed_length(path);
  std::string_view p = path.substr(0, len);
  if (p.empty() || p == "/" || p == ".") return std::nullopt;
  auto slash = p.rfind('/');
  // Empty, not none: `join_path` turns an empty folder back into a bare relative name.
  if (slash == std::string_view::npos) return std::string();
  std::string_view head = p.substr(0, slash);
  while (head.size() > 1 && head.back() == '/') head.remove_suffix(1);
  // "/b" leaves nothing before its slash, yet its parent is the root.
  if (head.empty()) return std::string("/");
  return std::string(head);
}

std::string join_path(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out(dir);
  if (out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

}  // namespace tolvane::commands
