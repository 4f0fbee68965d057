// A window system in memory: records every call so the host's logic is
// tested without a display. Every thread counts as the main thread unless a
// test says otherwise; posted jobs wait until the test runs them.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "platform/platform.h"

namespace tolvane::platform {

// Gives tests both ends of the platform: the host drives the overridden methods, and the test
// reads the public records, sets answers and failures, and plays the user through the simulate_
// methods. Handlers are set before events are simulated, and run_posted is called to let dialog
// callbacks and posted jobs happen. Window records last from create_window to the Destroyed event,
// while the lists of past calls keep growing. The records are public, so a test with several
// threads holds lock() while it reads them.
class FakePlatform : public Platform {
 public:
  // State of one living window, keyed by its label in `windows`; it is gone once the window is
  // destroyed, so a test reads it before that.
  struct Window {
    WindowSpec spec;
    bool visible = false;
    bool edited = false;
    int copies = 0;
    bool focused = false;
    unsigned background = 0;
    // Starts as the spec's title; set_title changes this one and leaves `spec` as it was created.
    std::string title;
    std::string tab_after;   // set by add_tab
  };
  struct Sent { std::string label, event, payload; Unread unread; };

  // What the fake records, for tests to read (under `lock()`).
  std::map<std::string, Window> windows;
  // Successful emit_to calls only, in order.
  std::vector<Sent> sent;
  // Every label asked for, including labels that had no window.
  std::vector<std::string> focus_calls;
  std::vector<std::string> opened_uris;
  std::vector<MessageOptions> messages;
  // place_peek changes `visible`; open_peek leaves it alone, so the default matters only for a new
  // record.
  struct Peek { std::string url; PeekPlace place; bool visible = true; bool local = false; };
  std::map<std::string, Peek> peeks;  // the open preview views, by window
  // Labels stay here after their windows are destroyed, and a label created twice appears twice.
  std::vector<std::string> created;  // labels in creation order

  // Failure injection.
  std::optional<std::string> fail_create;
  // While one of these holds a text, its call returns that text as the error and records nothing;
  // it keeps failing until the test resets it.
  std::optional<std::string> fail_emit;
  std::optional<std::string> fail_add_tab;
  bool dark = false;
  // What message_dialog passes to its callback, read at the time of the call.
  bool dialog_answer = true;
  // The answer on_main_thread gives to every thread alike; false makes even the test's own thread
  // count as another one.
  bool main_everywhere = true;

  // The mutex is recursive, so a test that holds this lock can still call methods that take it on
  // the same thread. Other threads wait until the returned lock is released.
  std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex_); }
  // Runs posted jobs until none is left; answers how many ran.
  int run_posted();
  // Answers whether the handler refused the event; Destroyed also removes the window.
  bool simulate_event(const std::string& label, WindowEvent event);
  void simulate_drop(const std::string& label, const std::vector<std::string>& paths);
  void simulate_call(const std::string& label, const std::string& name, const std::string& args, Reply reply);

  void set_call_handler(CallHandler handler) override;
  void set_window_event_handler(WindowEventHandler handler) override;
  void set_drop_handler(DropHandler handler) override;
  Status create_window(const WindowSpec& spec) override;
  std::vector<std::string> window_labels() const override;
  bool any_window_visible() const override;
  std::optional<std::string> focused_label() const override;
  void focus_window(const std::string& label) override;
  Status show_window(const std::string& label) override;
  Status emit_to(const std::string& label, const std::string& event, const std::string& payload,
                 Unread unread = {}) override;
  std::optional<bool> dark_appearance(const std::string& label) override;
  Status set_background(const std::string& label, unsigned rgba) override;
  void set_document_edited(const std::string& label, bool edited) override;
  Status copy_page(const std::string& label) override;
  Status add_tab(const std::string& after_label, const std::string& new_label) override;
  Status set_title(const std::string& label, const std::string& title) override;
  std::optional<std::string> title(const std::string& label) override;
  Status request_close(const std::string& label) override;
  Status destroy_window(const std::string& label) override;
  Status start_drag(const std::string& label) override;
  Status toggle_maximize(const std::string& label) override;
  std::optional<WindowFlags> flags(const std::string& label) override;
  void set_theme(std::optional<std::string> theme) override;
  void message_dialog(const std::string& label, const MessageOptions& options,
                      std::function<void(bool ok)> done) override;
  void open_dialog(const std::string& label, const FileDialogOptions& options,
                   std::function<void(std::vector<std::string>)> done) override;
  void save_dialog(const std::string& label, const FileDialogOptions& options,
                   std::function<void(std::optional<std::string>)> done) override;
  Status open_uri(const std::string& uri) override;
  Status reveal(const std::string& path) override;
  Status open_peek(const std::string& label, const std::string& url, const PeekPlace& place, bool local) override;
  void place_peek(const std::string& label, const PeekPlace& place, bool visible) override;
  void close_peek(const std::string& label) override;
  void post_main(std::function<void()> job) override;
  bool on_main_thread() const override;

  std::optional<std::string> theme;
  // Copied when a dialog is opened, so set it before the host asks.
  std::vector<std::string> open_answer;
  std::optional<std::string> save_answer;

 private:
  Status missing(const std::string& label) const;
  // Mutable so that const queries can lock it too.
  mutable std::recursive_mutex mutex_;
  // First in, first out: dialog answers keep their place among the posted jobs.
  std::deque<std::function<void()>> jobs_;
  CallHandler call_handler_;
  WindowEventHandler event_handler_;
  DropHandler drop_handler_;
};

}  // namespace tolvane::platform
