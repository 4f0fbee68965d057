// The order in which a window's keys and clicks reach its page. A web view
// sends keys and pointer events to its page through two separate queues,
// each waiting for the page's answer to its previous event: on a busy
// machine keys typed right after a click overtake the click, and a click
// right after typing overtakes the last keys. So an event waits here while
// an event of the other kind, given earlier, has not been seen by the page.
// A command for the page (a menu item chosen) waits for every key and click
// given before it, so "type, then Bold from the menu" acts on what was typed.
// Pure bookkeeping: no GTK here.
#pragma once

#include <cstddef>
#include <deque>

namespace tolvane::platform {

enum class InputKind {
  KeyPress,    // seen by the page as a keydown
  KeyRelease,  // follows its press, never waits on its own
  Press,       // a button press on the page, seen when its release is
  Release,
  Command,     // a message from the host to the page; nothing to see
};

template <typename Event>
class InputOrder {
 public:
  // Answers whether `event` may go to the page now; otherwise it is kept
  // and comes out of `ready` in its turn.
  bool arrive(InputKind kind, Event event) {
    if (!waiting_.empty() || must_wait(kind)) {
      waiting_.push_back({kind, event});
      return false;
    }
    given(kind);
    return true;
  }

  // The page saw a key press / a pointer release.
  void key_seen() {
    if (keys_unseen_ > 0) --keys_unseen_;
  }
  void click_seen() {
    if (clicks_unseen_ > 0) --clicks_unseen_;
  }

  // The page stopped answering (or never will for these events): nothing
  // given so far is waited for any more.
  void forget_unseen() {
    keys_unseen_ = 0;
    clicks_unseen_ = 0;
  }

  // The kept events that may go now, in order; each counts as given.
  template <typename Fn>
  void ready(Fn&& deliver) {
    while (!waiting_.empty() && !must_wait(waiting_.front().kind)) {
      Kept next = waiting_.front();
      waiting_.pop_front();
      given(next.kind);
      deliver(next.kind, next.event);
    }
  }

  bool holding() const { return !waiting_.empty(); }
  std::size_t kept() const { return waiting_.size(); }

 private:
  struct Kept {
    InputKind kind;
    Event event;
  };

  bool must_wait(InputKind kind) const {
    switch (kind) {
      case InputKind::KeyPress:
      case InputKind::KeyRelease:
        return clicks_unseen_ > 0;
      case InputKind::Press:
        return keys_unseen_ > 0;
      case InputKind::Release:
        return false;
      case InputKind::Command:
        return keys_unseen_ > 0 || clicks_unseen_ > 0;
    }
    return false;
  }

  void given(InputKind kind) {
    if (kind == InputKind::KeyPress) ++keys_unseen_;
    if (kind == InputKind::Press) ++clicks_unseen_;
  }

  int keys_unseen_ = 0;
  int clicks_unseen_ = 0;
  std::deque<Kept> waiting_;
};

}  // namespace tolvane::platform
