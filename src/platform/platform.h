// The one interface between the host's logic and the window system. The GTK
// backend implements it for real; the fake backend records calls so the
// registry, routing and commands are tested without a display.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::platform {

// Empty on success, else the window system's error text.
using Status = std::optional<std::string>;

struct WindowSpec {
  std::string label;
  std::string url;
  std::string title;
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
  bool visible = true;
};

enum class WindowEvent {
  Destroyed,       // the view is gone; its label will never come back
  PageLoadStarted,   // a load started in the view (also a reload)
  PageLoadFinished,
  PageEnded,       // the page's process ended (a crash); a reload follows
  CloseRequested,  // the user asked to close; answer true to refuse
};

// A page call: the calling view's label (from the view, never the message),
// the command name, its arguments as JSON text, and where the reply goes.
using Reply = std::function<void(std::string envelope_json)>;
using CallHandler = std::function<void(const std::string& label, const std::string& name,
                                       const std::string& args_json, Reply reply)>;
using WindowEventHandler = std::function<bool(const std::string& label, WindowEvent event)>;
// Files dropped on a window's page: their paths as the page writes them.
using DropHandler = std::function<void(const std::string& label, const std::vector<std::string>& paths)>;
// Told when a message sent to a page was not taken there: `reached_page` is
// false when the page ended or was replaced before the message could go,
// true when it went to a page that had nobody listening for it.
using Unread = std::function<void(bool reached_page)>;

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};
struct MessageOptions {
  std::string message;               // the dialog's primary text
  std::string detail;                // secondary text under it, if any
  std::string title;
  std::string kind;                  // "info", "warning" or "error"
  std::string ok_label = "OK";
  std::optional<std::string> cancel_label;  // none: a single button
};
struct FileDialogOptions {
  std::string title;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
  bool multiple = false;
  bool directory = false;
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual void set_call_handler(CallHandler handler) = 0;
  virtual void set_window_event_handler(WindowEventHandler handler) = 0;
  virtual void set_drop_handler(DropHandler handler) = 0;

  // Main thread only unless marked otherwise.
  virtual Status create_window(const WindowSpec& spec) = 0;
  virtual std::vector<std::string> window_labels() const = 0;  // any thread
  virtual bool any_window_visible() const = 0;
  virtual std::optional<std::string> focused_label() const = 0;
  virtual void focus_window(const std::string& label) = 0;
  virtual Status show_window(const std::string& label) = 0;
  // Queues the message for the page; `unread` (main thread) hears when it was not taken.
  virtual Status emit_to(const std::string& label, const std::string& event, const std::string& payload_json,
                         Unread unread = {}) = 0;
  virtual std::optional<bool> dark_appearance(const std::string& label) = 0;  // none: cannot tell
  virtual Status set_background(const std::string& label, unsigned rgba) = 0;
  virtual void set_document_edited(const std::string& label, bool edited) = 0;
  // Runs the view's own Copy, which gives its page a trusted copy event.
  virtual Status copy_page(const std::string& label) = 0;
  virtual Status add_tab(const std::string& after_label, const std::string& new_label) = 0;
  virtual Status set_title(const std::string& label, const std::string& title) = 0;
  virtual std::optional<std::string> title(const std::string& label) = 0;
  virtual Status request_close(const std::string& label) = 0;
  virtual Status destroy_window(const std::string& label) = 0;
  virtual Status start_drag(const std::string& label) = 0;
  virtual Status toggle_maximize(const std::string& label) = 0;
  struct WindowFlags { bool focused, fullscreen, maximized, visible; };
  virtual std::optional<WindowFlags> flags(const std::string& label) = 0;
  virtual void set_theme(std::optional<std::string> theme) = 0;  // "light", "dark" or none

  // Asynchronous services; the callback runs on the main thread.
  virtual void message_dialog(const std::string& label, const MessageOptions& options,
                              std::function<void(bool ok)> done) = 0;
  virtual void open_dialog(const std::string& label, const FileDialogOptions& options,
                           std::function<void(std::vector<std::string>)> done) = 0;
  virtual void save_dialog(const std::string& label, const FileDialogOptions& options,
                           std::function<void(std::optional<std::string>)> done) = 0;
  virtual Status open_uri(const std::string& uri) = 0;
  virtual Status reveal(const std::string& path) = 0;

  // The link preview: at most one web view per window, laid over its page at
  // a rectangle in the page's CSS pixels (origin top left). Main thread.
  struct PeekPlace { double x = 0, y = 0, width = 0, height = 0; };
  // `local`: the reader agreed to show the address although it belongs to this
  // machine or its local network; other such addresses stay refused.
  virtual Status open_peek(const std::string& label, const std::string& url, const PeekPlace& place, bool local) = 0;
  virtual void place_peek(const std::string& label, const PeekPlace& place, bool visible) = 0;  // no view: nothing
  virtual void close_peek(const std::string& label) = 0;                                         // no view: nothing

  // Threads.
  virtual void post_main(std::function<void()> job) = 0;  // any thread
  virtual bool on_main_thread() const = 0;                // any thread
};

// Runs `job` on the main thread and waits for it (at once when already there).
void run_on_main(Platform& platform, const std::function<void()>& job);

}  // namespace tolvane::platform
