// The order in which a window's keys and clicks reach its page. A web view
// sends keys and pointer events to its page through two separate queues,
// each waiting for the page's answer to its previous event: on a busy
// machine keys typed right after a click overtake the click, and a click
// right after typing overtakes the last keys. So an event waits here while
// an event of the other kind, given earlier, has not been seen by the page.
// A command for the page (a menu item chosen, a dropped file) waits for
// every key and click given before it, so "type, then Save from the menu"
// saves what was typed, however long the page takes over each key.
//
// The page says it saw an event the moment it receives it, before any of
// its handlers run. An event it will never report (a press on a scrollbar,
// a key kept by an input method) is found out by probes instead of a clock:
// a probe is a message sent into the page's own queue behind everything
// given so far, answered once the page has taken all of that. A view sends
// its next queued event once the page has answered the previous one, so
// each probe answered with no report in between shows that one more event
// of each queue has been taken unreported; past as many such probes as
// there are unseen events, none of them will ever be reported.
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
  Elsewhere,   // for a view that reports nothing (the link preview): keeps its place, waits for nothing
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
    ++reports_;
    if (keys_unseen_ > 0) --keys_unseen_;
  }
  void click_seen() {
    ++reports_;
    if (clicks_unseen_ > 0) --clicks_unseen_;
  }

  // The page ended or was replaced (or will never report these events):
  // nothing given so far is waited for any more.
  void forget_unseen() {
    keys_unseen_ = 0;
    clicks_unseen_ = 0;
    quiet_probes_ = 0;
  }

  // Whether a probe should go now: something waits and none is out.
  bool wants_probe() const { return !waiting_.empty() && !probing_; }
  void probe_sent() {
    probing_ = true;
    stale_probe_ = false;
    reports_at_probe_ = reports_;
  }
  // The page answered the probe (or cannot any more). When enough probes in
  // a row came back with no report between them, the unseen events are
  // forgotten; answers whether they were.
  bool probe_answered() {
    probing_ = false;
    if (stale_probe_ || reports_ != reports_at_probe_) {
      quiet_probes_ = 0;
      return false;
    }
    if (++quiet_probes_ <= keys_unseen_ + clicks_unseen_) return false;
    forget_unseen();
    return true;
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
  bool unseen() const { return keys_unseen_ > 0 || clicks_unseen_ > 0; }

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
      case InputKind::Elsewhere:
        return false;
      case InputKind::Command:
        return keys_unseen_ > 0 || clicks_unseen_ > 0;
    }
    return false;
  }

  void given(InputKind kind) {
    if (kind == InputKind::KeyPress) ++keys_unseen_;
    if (kind == InputKind::Press) ++clicks_unseen_;
    // A probe sent before this event was given proves nothing about it.
    if (kind == InputKind::KeyPress || kind == InputKind::Press) {
      quiet_probes_ = 0;
      stale_probe_ = probing_;
    }
  }

  int keys_unseen_ = 0;
  int clicks_unseen_ = 0;
  unsigned long reports_ = 0;
  unsigned long reports_at_probe_ = 0;
  int quiet_probes_ = 0;
  bool probing_ = false;
  bool stale_probe_ = false;
  std::deque<Kept> waiting_;
};

}  // namespace tolvane::platform
