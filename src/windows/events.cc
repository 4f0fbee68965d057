/*
 * Keeps two separate tables under one mutex: the host's callbacks by event name, and a count of
 * listens per page and event. Notifying the host runs callbacks, while the page side only answers
 * who listens and leaves the sending to its callers.
 */
#include "windows/events.h"

namespace tolvane::windows {

void Events::listen(const std::string& event, HostListener listener) {
  std::lock_guard l(mutex_);
  host_[event].push_back(std::move(listener));
}

int Events::notify_host(const std::string& sender, const std::string& event, const nlohmann::json& payload) const {
  std::vector<HostListener> copy;
  {
    std::lock_guard l(mutex_);
    auto it = host_.find(event);
    if (it == host_.end()) return 0;
    // Copied so the listeners run with the mutex free; one that calls back into this object would
    // otherwise block on it.
    copy = it->second;
  }
  for (const auto& f : copy) f(sender, payload);
  return static_cast<int>(copy.size());
}

void Events::page_listen(const std::string& label, const std::string& event) {
  std::lock_guard l(mutex_);
  ++pages_[label][event];
}

void Events::page_unlisten(const std::string& label, const std::string& event) {
  std::lock_guard l(mutex_);
  auto it = pages_.find(label);
  if (it == pages_.end()) return;
  auto e = it->second.find(event);
  if (e == it->second.end()) return;
  // Two listens need two unlistens. The entry goes at zero because the lookups test whether it
  // exists, not its count.
  if (--e->second <= 0) it->second.erase(e);
}

bool Events::page_listens(const std::string& label, const std::string& event) const {
  std::lock_guard l(mutex_);
  auto it = pages_.find(label);
  return it != pages_.end() && it->second.count(event) > 0;
}

std::vector<std::string> Events::pages_listening(const std::string& event) const {
  std::lock_guard l(mutex_);
  std::vector<std::string> out;
  for (const auto& [label, events] : pages_)
    if (events.count(event)) out.push_back(label);
  return out;
}

void Events::forget(const std::string& label) {
  std::lock_guard l(mutex_);
  // Drops every count at once, however many unlistens are outstanding; host listeners stay.
  pages_.erase(label);
}

}  // namespace tolvane::windows
