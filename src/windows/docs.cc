/*
 * Looks up and changes the registry's tables, which are keyed by window label; nothing here locks,
 * so the caller must already hold the registry's mutex.
 */
#include "windows/docs.h"

namespace tolvane::windows {

std::optional<std::string> find_window_for_path(const DocsData& docs, const std::string& path) {
  for (const auto& [label, state] : docs.windows)
    if (state.path && *state.path == path) return label;
  // A path still waiting counts as well, so a file already promised to a window is found before
  // that window's page reports it.
  for (const auto& [label, pending] : docs.pending_paths)
    if (pending == path) return label;
  return std::nullopt;
}

std::optional<std::string> remove_pending_path(DocsData& docs, const std::string& label) {
  auto it = docs.pending_paths.find(label);
  if (it == docs.pending_paths.end()) return std::nullopt;
  std::string path = std::move(it->second);
  docs.pending_paths.erase(it);
  return path;
}

bool take_fresh_label(DocsData& docs, const std::string& label) { return docs.fresh_windows.erase(label) > 0; }

std::string next_label(DocsData& docs) {
  std::uint32_t n = docs.next_number++;
  // Post-increment makes 0 the first number, so successive calls give main, doc-1, doc-2.
  return n == 0 ? std::string("main") : "doc-" + std::to_string(n);
}

void forget_window(DocsData& docs, const std::string& label) {
  // next_number is left alone, so forgetting a window does not free its label.
  docs.windows.erase(label);
  docs.pending_paths.erase(label);
  docs.fresh_windows.erase(label);
  docs.answered.erase(label);
}

}  // namespace tolvane::windows
