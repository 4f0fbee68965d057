// What happens on a menu click, and how the pages keep the check marks and
// Open Recent in step. Talks to windows and menu objects only through the two
// interfaces below, so the logic runs under test without GTK.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::menu {

// Events between the menu and the pages.
inline constexpr std::string_view kMenuEvent = "menu";                 // host -> focused window
inline constexpr std::string_view kMenuStateEvent = "menu-state";      // page -> host
inline constexpr std::string_view kMenuRecentEvent = "menu-recent";    // page -> host
inline constexpr std::string_view kNativeCommandEvent = "native-command";  // page -> host
inline constexpr std::string_view kBeforeQuitEvent = "before-quit";    // host -> every window
inline constexpr std::string_view kQuitReadyEvent = "quit-ready";      // page -> host

inline constexpr std::string_view kRecentPrefix = "recent:";
// How long Quit waits for the pages to commit their open block and write
// their drafts before it goes on without the slow ones.
inline constexpr unsigned kQuitWaitMs = 2000;

// The windows, as the menu needs them. Labels name document windows.
class MenuHost {
 public:
  virtual ~MenuHost() = default;
  virtual std::optional<std::string> focused_window() = 0;
  virtual std::vector<std::string> window_labels() = 0;
  virtual bool window_exists(const std::string& label) = 0;
  // Whether the window's page listens for an event (only those can answer).
  virtual bool page_listens(const std::string& label, std::string_view event) = 0;
  // Sends an event with a JSON payload to one window's page.
  virtual void emit(const std::string& label, std::string_view event, const std::string& payload_json) = 0;
  virtual void new_window() = 0;                    // no path, not fresh, visible
  virtual void open_path(const std::string& path) = 0;  // as if the system opened it
  virtual bool any_dirty() = 0;                     // a window's last report says unsaved
  virtual bool is_fullscreen(const std::string& label) = 0;
  virtual void set_fullscreen(const std::string& label, bool on) = 0;
  virtual bool is_keep_above(const std::string& label) = 0;
  virtual void set_keep_above(const std::string& label, bool on) = 0;
  // Shows the quit question; answer(true) when the user confirms.
  virtual void ask_quit(std::function<void(bool)> answer) = 0;
  virtual void exit_app(int code) = 0;
  // Runs job on the main loop after ms milliseconds.
  virtual void after(unsigned ms, std::function<void()> job) = 0;
  // Absolute path of an existing regular file (after following links).
  virtual bool is_regular_file(const std::string& path) = 0;
};

// The live menu objects: check items and the Open Recent section.
class MenuView {
 public:
  virtual ~MenuView() = default;
  virtual std::vector<std::string> check_ids() = 0;  // in the order of the text
  virtual void set_check(const std::string& id, bool on) = 0;
  virtual bool has_recent() = 0;
  // Replaces every recent item with these (path, label) items, in order,
  // above the section's other items.
  virtual void set_recent(const std::vector<std::pair<std::string, std::string>>& items) = 0;
  // Shows exactly these command items disabled and every other one enabled.
  virtual void set_disabled(const std::vector<std::string>& ids) { (void)ids; }
};

// Ids the host acts on itself: a page never disables them.
bool host_owned_id(std::string_view id);

// The label of a recent item: the text after the last "/".
std::string recent_label(std::string_view path);

class MenuEvents {
 public:
  MenuEvents(MenuHost& host, MenuView& view) : host_(host), view_(view) {}

  // A click (or accelerator) on a command item; runs on the main thread.
  void on_menu_event(std::string_view id);
  // An event a page sent; sender is the label of the view that sent it.
  // Answers whether the event belongs to the menu.
  bool on_page_event(const std::string& sender, std::string_view event, std::string_view payload_json);

  void on_menu_state(const std::string& sender, std::string_view payload_json);
  void on_menu_recent(std::string_view payload_json);
  void on_native_command(std::string_view payload_json);
  void run_native_command(std::string_view name);

  // Quit: ask every page to commit and write its draft (bounded wait), then
  // exit at once or after the question when something is unsaved.
  void quit();
  // A window went away; Quit stops waiting for it.
  void window_gone(const std::string& label);

  bool quitting() const { return phase_ != Phase::Idle; }

 private:
  enum class Phase { Idle, Preparing, Asking };
  void quit_ready(const std::string& label);
  void quit_check();

  MenuHost& host_;
  MenuView& view_;
  Phase phase_ = Phase::Idle;
  std::uint64_t quit_round_ = 0;
  std::vector<std::string> waiting_;
};

}  // namespace tolvane::menu
