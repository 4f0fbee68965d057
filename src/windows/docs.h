// The document registry: what each window's page last reported and which
// files wait to be handed to a window. One instance per run, one mutex.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tolvane::windows {

struct WindowState {
  std::optional<std::string> path;
  bool dirty = false;
  bool blank = false;
  bool operator==(const WindowState&) const = default;
};

struct DocsData {
  std::vector<std::string> queued_paths;
  std::unordered_map<std::string, WindowState> windows;
  std::unordered_map<std::string, std::string> pending_paths;
  std::unordered_set<std::string> fresh_windows;
  std::uint32_t next_number = 0;
  bool ready = false;
  // Windows whose page already asked for its pending path: such a page will
  // not ask again, so a path recorded for it later would never be opened.
  std::unordered_set<std::string> answered;
};

class Docs {
 public:
  // Runs `f` with the registry locked. Never call the window system inside.
  template <class F>
  auto with(F&& f) {
    std::lock_guard lock(mutex_);
    return f(data_);
  }

 private:
  std::mutex mutex_;
  DocsData data_;
};

// Registry steps; each expects the lock to be held (called inside `with`).
std::optional<std::string> find_window_for_path(const DocsData& docs, const std::string& path);
std::optional<std::string> remove_pending_path(DocsData& docs, const std::string& label);
bool take_fresh_label(DocsData& docs, const std::string& label);
// The label for the next window: `main` first, then "doc-N"; never reused.
std::string next_label(DocsData& docs);
void forget_window(DocsData& docs, const std::string& label);

}  // namespace tolvane::windows
