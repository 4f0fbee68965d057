/*
 * Drives MenuEvents with a fake host and a fake view, so no display or toolkit is needed. Clicks
 * enter through on_menu_event and page messages through on_page_event; the effects are read from
 * the host's log and windows and from the view's fields. Timers and the quit question are stored
 * instead of run, which lets a test choose when they fire and what the answer is. The quit tests
 * follow one path: before-quit goes to the listening pages, their replies or the timer end the
 * wait, and then the app exits or asks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "menu/menu_events.h"

namespace tolvane::menu {
namespace {

struct FakeWindow {
  bool dirty = false, fullscreen = false, above = false;
};

// Records what MenuEvents asks for and answers from plain containers that the tests fill in.
// `windows` is a sorted map, so "doc-1" comes before "main" in window_labels, and the expected
// logs rely on that order.
class FakeHost : public MenuHost {
 public:
  std::map<std::string, FakeWindow> windows;
  std::optional<std::string> focused;
  std::vector<std::string> log;  // what happened, in order
  // The callback of the latest ask_quit; calling it plays the user's answer, with true for
  // quitting.
  std::function<void(bool)> question;
  // Jobs wait here until a test calls them, so time passes only when a test says so.
  std::vector<std::function<void()>> timers;
  std::set<std::string> files;
  std::set<std::string> deaf;  // windows whose page does not listen for before-quit
  // -1 means that the app has not exited, since a real exit stores the code it was given.
  int exit_code = -1;

  std::optional<std::string> focused_window() override { return focused; }
  std::vector<std::string> window_labels() override {
    std::vector<std::string> out;
    for (auto& [label, w] : windows) out.push_back(label);
    return out;
  }
  bool window_exists(const std::string& label) override { return windows.count(label) > 0; }
  // Also checks that before-quit is the one event whose listeners are asked about.
  bool page_listens(const std::string& label, std::string_view event) override {
    EXPECT_EQ(event, kBeforeQuitEvent);
    return !deaf.count(label);
  }
  void emit(const std::string& label, std::string_view event, const std::string& payload) override {
    log.push_back("emit " + label + " " + std::string(event) + " " + payload);
  }
  void new_window() override { log.push_back("new-window"); }
  void open_path(const std::string& path) override { log.push_back("open " + path); }
  bool any_dirty() override {
    for (auto& [label, w] : windows) if (w.dirty) return true;
    return false;
  }
  // Indexing creates a default window for an unknown label, which window_exists would then report.
  // Tests that count windows must not let this be called for a label they did not add.
  bool is_fullscreen(const std::string& l) override { return windows[l].fullscreen; }
  void set_fullscreen(const std::string& l, bool on) override { windows[l].fullscreen = on; }
  bool is_keep_above(const std::string& l) override { return windows[l].above; }
  void set_keep_above(const std::string& l, bool on) override { windows[l].above = on; }
  void ask_quit(std::function<void(bool)> answer) override {
    log.push_back("ask");
    question = std::move(answer);
  }
  void exit_app(int code) override {
    log.push_back("exit " + std::to_string(code));
    exit_code = code;
  }
  // Checks that the wait is the quit bound, then keeps the job without starting a clock.
  void after(unsigned ms, std::function<void()> job) override {
    EXPECT_EQ(ms, kQuitWaitMs);
    timers.push_back(std::move(job));
  }
  bool is_regular_file(const std::string& path) override { return files.count(path) > 0; }
};

// Keeps the last values MenuEvents passed on. `ticks` starts empty and gains an entry per
// set_check, so comparing the whole map also shows which ids were explicitly cleared. `recent`
// starts with an old entry to make a replacement visible.
class FakeView : public MenuView {
 public:
  std::vector<std::string> ids{"line-endings-lf", "toolbar", "theme-night", "always-on-top"};
  std::map<std::string, bool> ticks;
  std::vector<std::pair<std::string, std::string>> recent{{"/old.md", "old.md"}};
  bool with_recent = true;

  std::vector<std::string> check_ids() override { return ids; }
  void set_check(const std::string& id, bool on) override { ticks[id] = on; }
  bool has_recent() override { return with_recent; }
  void set_recent(const std::vector<std::pair<std::string, std::string>>& items) override { recent = items; }
  std::vector<std::string> disabled;
  void set_disabled(const std::vector<std::string>& ids) override { disabled = ids; }
};

// `events` is built from references to `host` and `view`, so it must stay declared after them:
// they are then created before it and destroyed after it.
class MenuEventsTest : public ::testing::Test {
 protected:
  FakeHost host;
  FakeView view;
  MenuEvents events{host, view};
};

// The id travels as a JSON string, so the quotes are part of the expected payload. "main" gets
// nothing, as it does not have the focus.
TEST_F(MenuEventsTest, CommandsGoToTheFocusedWindowOnly) {
  host.windows = {{"main", {}}, {"doc-1", {}}};
  host.focused = "doc-1";
  events.on_menu_event("save");
  events.on_menu_event("clear-recent");  // not the host's: the page decides
  EXPECT_EQ(host.log, (std::vector<std::string>{"emit doc-1 menu \"save\"", "emit doc-1 menu \"clear-recent\""}));
}

// "new" and "new-window" each open a window here, which gives the two log lines. "save" and
// "always-on-top" need a focused window and leave no trace.
TEST_F(MenuEventsTest, WithoutFocusOnlyTheHostsItemsAct) {
  host.focused.reset();
  for (auto id : {"save", "new", "new-window", "always-on-top"}) events.on_menu_event(id);
  EXPECT_EQ(host.log, (std::vector<std::string>{"new-window", "new-window"}));
}

// The other three are a relative path, a path that is no regular file and an empty one. A window
// has the focus, yet the log holds no emit, so a refused recent item is not passed on to the page
// either.
TEST_F(MenuEventsTest, OpenRecentOpensOnlyAbsoluteRegularFiles) {
  host.files = {"/home/ann/notes.md"};
  host.focused = "main";
  for (auto id : {"recent:/home/ann/notes.md", "recent:notes.md", "recent:/home/ann", "recent:"})
    events.on_menu_event(id);
  EXPECT_EQ(host.log, (std::vector<std::string>{"open /home/ann/notes.md"}));
}

TEST_F(MenuEventsTest, MenuStateTicksTheListedIdsForTheSendingWindow) {
  host.windows = {{"main", {.above = true}}, {"doc-2", {}}};
  // The report does not list always-on-top, yet it ends up ticked: for a window the host knows,
  // that mark comes from the host's own state.
  events.on_page_event("main", "menu-state", "\"window=main&on=toolbar&on=theme-night\"");
  EXPECT_EQ(view.ticks, (std::map<std::string, bool>{
                            {"line-endings-lf", false}, {"toolbar", true}, {"theme-night", true}, {"always-on-top", true}}));
  // The payload cannot speak for another window: doc-2 sent it, doc-2 is not on top.
  events.on_page_event("doc-2", "menu-state", "\"window=main&on=a%2Db&on=always-on-top\"");
  EXPECT_FALSE(view.ticks["always-on-top"]);
  // A report is complete in itself, so "toolbar", ticked by the previous one, is cleared because
  // this one leaves it out. "a%2Db" decodes to "a-b", which is no check id and has no effect.
  EXPECT_FALSE(view.ticks["toolbar"]);
}

TEST_F(MenuEventsTest, MenuStateDisablesTheItemsThePageCannotActOnButNeverTheHostsOwn) {
  // Of the four ids marked off, "quit" and "new-window" are filtered out and the other two keep
  // their order. These items work without the page, so a page must not be able to take them away.
  events.on_page_event("main", "menu-state", "\"window=main&on=toolbar&off=export-epub&off=quit&off=new-window&off=word-count\"");
  EXPECT_EQ(view.disabled, (std::vector<std::string>{"export-epub", "word-count"}));
  // A report without the pairs enables everything again.
  events.on_page_event("main", "menu-state", "\"window=main&on=toolbar\"");
  EXPECT_TRUE(view.disabled.empty());
}

TEST_F(MenuEventsTest, MenuStateFromAnUnknownViewStillSetsTheListedMarks) {
  // No window called "gone" exists, so there is no host state to ask and always-on-top follows the
  // payload.
  events.on_menu_state("gone", "\"window=gone&on=always-on-top&on=toolbar\"");
  EXPECT_TRUE(view.ticks["toolbar"]);
  EXPECT_TRUE(view.ticks["always-on-top"]);
}

TEST_F(MenuEventsTest, MenuRecentReplacesTheItemsWithCheckedPaths) {
  host.files = {"/a/b.md", "/c/d.md", "/e/it's \"q\".md"};
  // Four paths go in and two come out: "relative.md" is not absolute and "/missing.md" is not
  // among the files. The label is the part after the last slash.
  events.on_page_event("main", "menu-recent", "\"p=%2Fa%2Fb.md&p=%2Fc%2Fd.md&p=relative.md&p=%2Fmissing.md\"");
  EXPECT_EQ(view.recent, (std::vector<std::pair<std::string, std::string>>{{"/a/b.md", "b.md"}, {"/c/d.md", "d.md"}}));
  // The quotes of the file name are sent as %22, so they survive the removal of the quotes around
  // the payload, and "+" turns back into a blank.
  events.on_menu_recent("\"p=%2Fe%2Fit's+%22q%22.md\"");
  EXPECT_EQ(view.recent, (std::vector<std::pair<std::string, std::string>>{{"/e/it's \"q\".md", "it's \"q\".md"}}));
  events.on_menu_recent("\"\"");
  EXPECT_TRUE(view.recent.empty());
  view.with_recent = false;
  view.recent = {{"/x", "x"}};
  events.on_menu_recent("\"p=%2Fa%2Fb.md\"");
  EXPECT_EQ(view.recent.size(), 1u);
}

TEST_F(MenuEventsTest, NativeCommandsToggleTheFocusedWindow) {
  host.windows = {{"main", {.fullscreen = true}}};
  host.focused = "main";
  events.on_page_event("main", "native-command", "\"fullscreen\"");
  EXPECT_FALSE(host.windows["main"].fullscreen);
  events.on_menu_event("always-on-top");
  EXPECT_TRUE(host.windows["main"].above);
  // The tick follows the toggle at once, without waiting for a report from the page.
  EXPECT_TRUE(view.ticks["always-on-top"]);
  events.on_menu_event("always-on-top");
  EXPECT_FALSE(host.windows["main"].above);
  EXPECT_FALSE(view.ticks["always-on-top"]);
  events.on_native_command("\"reload\"");
  // Without a focused window the toggle has no target. Had it reached "main", full screen would
  // have gone from off to on.
  host.focused.reset();
  events.on_native_command("\"fullscreen\"");
  EXPECT_FALSE(host.windows["main"].fullscreen);
}

TEST_F(MenuEventsTest, UnknownPageEventsAreNotTheMenus) {
  // False tells the caller that the event was not handled here and is left for it to deal with.
  EXPECT_FALSE(events.on_page_event("main", "open-path", "\"/a.md\""));
}

TEST_F(MenuEventsTest, QuitWithNothingUnsavedExitsOnceThePagesAreReady) {
  host.windows = {{"main", {}}, {"doc-1", {}}};
  events.on_menu_event("quit");
  EXPECT_EQ(host.log, (std::vector<std::string>{"emit doc-1 before-quit null", "emit main before-quit null"}));
  // Each page that was told to prepare must reply before the app exits. With two windows the first
  // reply changes nothing and the second one ends the wait.
  events.on_page_event("main", "quit-ready", "null");
  EXPECT_EQ(host.exit_code, -1);  // doc-1 is still writing
  events.on_page_event("doc-1", "quit-ready", "null");
  EXPECT_EQ(host.exit_code, 0);
  EXPECT_EQ(host.log.back(), "exit 0");
  ASSERT_EQ(host.timers.size(), 1u);
  host.timers[0]();  // the late timer does nothing more
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "exit 0"), 1);
}

TEST_F(MenuEventsTest, QuitWithoutWindowsExitsAtOnce) {
  events.on_menu_event("quit");
  // With no page to wait for, the exit happens inside the click itself.
  EXPECT_EQ(host.log, (std::vector<std::string>{"exit 0"}));
}

TEST_F(MenuEventsTest, QuitAsksWhenACommitMadeAWindowDirty) {
  host.windows = {{"main", {}}};
  events.on_menu_event("quit");
  // The window was clean at the click and is dirty by the time of the reply. The question still
  // appears, so unsaved changes are looked up after the wait; checking at the click would lose
  // this edit.
  host.windows["main"].dirty = true;  // the page committed its open block and reported
  events.on_page_event("main", "quit-ready", "null");
  EXPECT_EQ(host.log.back(), "ask");
  events.on_menu_event("quit");  // while the question is open
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "ask"), 1);
  // A refusal has to clear the pending quit. Otherwise the next click would be ignored, just like
  // the one made while the question was open.
  host.question(false);
  EXPECT_EQ(host.exit_code, -1);
  // Asked again later, and confirmed.
  events.on_menu_event("quit");
  events.on_page_event("main", "quit-ready", "null");
  host.question(true);
  EXPECT_EQ(host.exit_code, 0);
}

TEST_F(MenuEventsTest, QuitStopsWaitingForSilentPagesAfterTheBound) {
  host.windows = {{"main", {.dirty = true}}, {"doc-1", {}}};
  events.on_menu_event("quit");
  ASSERT_EQ(host.timers.size(), 1u);
  // Neither page has replied. The timer ends the wait but does not skip the check for unsaved
  // changes, so the dirty window leads to the question and not to an exit.
  host.timers[0]();
  EXPECT_EQ(host.log.back(), "ask");
}

TEST_F(MenuEventsTest, QuitAfterTheDirtyWindowClosedDoesNotAsk) {
  host.windows = {{"main", {}}, {"doc-1", {.dirty = true}}};
  host.windows.erase("doc-1");  // closed: it left the registry
  events.on_menu_event("quit");
  // A window that closes during the wait counts as ready, since its page can no longer reply. The
  // dirty window had left before the click, so nothing is unsaved.
  events.window_gone("main");
  EXPECT_EQ(host.log.back(), "exit 0");
}

TEST_F(MenuEventsTest, QuitWaitsOnlyForPagesThatListen) {
  host.windows = {{"main", {}}, {"doc-1", {}}};
  host.deaf = {"doc-1"};  // still loading, say
  events.on_menu_event("quit");
  EXPECT_EQ(host.log, (std::vector<std::string>{"emit main before-quit null"}));
  events.on_page_event("main", "quit-ready", "null");
  EXPECT_EQ(host.exit_code, 0);
  host.log.clear();
  // The fake exit only records its code, so the same MenuEvents can go through a second quit once
  // log and code are reset. Now no page listens, which ends like having no windows at all.
  host.exit_code = -1;
  host.deaf = {"main", "doc-1"};
  events.on_menu_event("quit");
  EXPECT_EQ(host.log, (std::vector<std::string>{"exit 0"}));
}

// Without a slash the whole text is the label, and a trailing slash leaves it empty.
TEST(RecentLabel, IsTheTextAfterTheLastSlash) {
  EXPECT_EQ(recent_label("/a/b.md"), "b.md");
  EXPECT_EQ(recent_label("b.md"), "b.md");
  EXPECT_EQ(recent_label("/a/"), "");
}

}  // namespace
}  // namespace tolvane::menu
