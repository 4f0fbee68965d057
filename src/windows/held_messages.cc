/*
 * Keeps one queue per window label, sorted by a number each message gets when first held. Messages
 * are taken out for sending and, if the page did not take them, given back under the same number,
 * so a retry keeps its place. One mutex guards the queues and the counter.
 */
#include "windows/held_messages.h"

#include <algorithm>

namespace tolvane::windows {

void HeldMessages::insert(std::deque<PageMessage>& queue, PageMessage message) {
  // With 1 and 3 queued, a returned 2 lands between them; a new message has the highest number and
  // goes last.
  auto at = std::upper_bound(queue.begin(), queue.end(), message.order,
                             [](std::uint64_t order, const PageMessage& m) { return order < m.order; });
  queue.insert(at, std::move(message));
  while (queue.size() > limit_) queue.pop_front();
}

void HeldMessages::hold(const std::string& label, PageMessage message) {
  std::lock_guard l(mutex_);
  // Zero means not numbered yet, so counting starts at 1.
  if (message.order == 0) message.order = ++next_;
  insert(queues_[label], std::move(message));
}

std::vector<PageMessage> HeldMessages::take(const std::string& label,
                                            const std::function<bool(const std::string& event)>& listens) {
  std::vector<PageMessage> out;
  std::lock_guard l(mutex_);
  auto it = queues_.find(label);
  if (it == queues_.end()) return out;
  auto& queue = it->second;
  for (auto m = queue.begin(); m != queue.end();) {
    // A message that cannot go yet stays queued without blocking later ones. `listens` runs under
    // this mutex, so it must not call back into this object.
    if (!m->until_listen && listens(m->event)) {
      out.push_back(std::move(*m));
      m = queue.erase(m);
    } else {
      ++m;
    }
  }
  if (queue.empty()) queues_.erase(it);
  return out;
}

void HeldMessages::give_back(const std::string& label, PageMessage message, bool reached_page) {
  std::lock_guard l(mutex_);
  // When the page was never reached the mark is cleared, so the message may be taken again at
  // once.
  message.until_listen = reached_page;
  if (message.order == 0) message.order = ++next_;
  insert(queues_[label], std::move(message));
}

void HeldMessages::page_listened(const std::string& label) {
  std::lock_guard l(mutex_);
  auto it = queues_.find(label);
  if (it == queues_.end()) return;
  for (PageMessage& m : it->second) m.until_listen = false;
}

void HeldMessages::forget(const std::string& label) {
  std::lock_guard l(mutex_);
  queues_.erase(label);
}

std::size_t HeldMessages::held(const std::string& label) const {
  std::lock_guard l(mutex_);
  auto it = queues_.find(label);
  return it == queues_.end() ? 0 : it->second.size();
}

}  // namespace tolvane::windows
