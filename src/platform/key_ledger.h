// Which key presses were given to which web view and not yet answered, so a
// key that the view hands back (its page did not take it) is told apart from
// a new one. Pure bookkeeping: no GTK here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace tolvane::platform {

// What identifies one key press: a key handed back is a copy of the event
// that went in, so all four fields come back unchanged.
struct KeyStamp {
  std::uint32_t time = 0;
  std::uint16_t keycode = 0;
  std::uint32_t keyval = 0;
  std::uint32_t state = 0;
  bool operator==(const KeyStamp&) const = default;
};

class KeyLedger {
 public:
  // Enough for any burst of typing the page has not answered yet; older
  // entries are long answered.
  static constexpr std::size_t kLimit = 256;

  // A key press given to `owner`.
  void note(const void* owner, const KeyStamp& stamp);

  // When `stamp` is a press given earlier, answers its owner and forgets it
  // together with the owner's earlier presses (a view answers its keys in
  // order, so those were taken). Otherwise null: a new key.
  const void* take_returned(const KeyStamp& stamp);

  // Drops every entry of an owner that went away.
  void forget(const void* owner);

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    const void* owner;
    KeyStamp stamp;
  };
  std::deque<Entry> entries_;
};

}  // namespace tolvane::platform
