// Named events between the host and the pages: which views listen for
// what, and the host's own listeners for events the pages emit.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolvane::windows {

// Events the host sends to a page besides "menu" and "open-path".
inline constexpr const char* kCloseRequestedEvent = "window:close-requested";
inline constexpr const char* kFileDropEvent = "window:file-drop";

using HostListener = std::function<void(const std::string& sender_label, const nlohmann::json& payload)>;

class Events {
 public:
  // Host side; listeners run on the main thread.
  void listen(const std::string& event, HostListener listener);
  // Runs the host listeners of `event`; answers how many ran.
  int notify_host(const std::string& sender, const std::string& event, const nlohmann::json& payload) const;

  // Page side bookkeeping, fed by the bridge.
  void page_listen(const std::string& label, const std::string& event);
  void page_unlisten(const std::string& label, const std::string& event);
  bool page_listens(const std::string& label, const std::string& event) const;
  std::vector<std::string> pages_listening(const std::string& event) const;
  void forget(const std::string& label);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<HostListener>> host_;
  std::map<std::string, std::map<std::string, int>> pages_;  // label -> event -> count
};

}  // namespace tolvane::windows
