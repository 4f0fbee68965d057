/*
 * Keeps unanswered key presses in one queue shared by all owners, oldest first, and drops the
 * oldest beyond the limit.
 */
#include "platform/key_ledger.h"

#include <algorithm>

namespace tolvane::platform {

void KeyLedger::note(const void* owner, const KeyStamp& stamp) {
  entries_.push_back({owner, stamp});
  while (entries_.size() > kLimit) entries_.pop_front();
}

const void* KeyLedger::take_returned(const KeyStamp& stamp) {
  auto hit = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.stamp == stamp; });
  if (hit == entries_.end()) return nullptr;
  const void* owner = hit->owner;
  // One past the hit, so the returned press goes too, while the owner's later presses and other
  // owners' entries stay.
  auto end = std::next(hit);
  entries_.erase(std::remove_if(entries_.begin(), end, [&](const Entry& e) { return e.owner == owner; }), end);
  return owner;
}

void KeyLedger::forget(const void* owner) {
  std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner; });
}

}  // namespace tolvane::platform
