// The window commands through the real dispatcher, on the fake window system.
#include "windows/window_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/fake/fake_platform.h"
#include "windows/windows.h"

namespace tolvane::windows {
namespace {

using commands::Answer;
using platform::FakePlatform;

// Runs commands through the real dispatcher while the fake stands in for the window system.
// Main-thread jobs are only queued in the fake, so nothing posted runs until call() pumps the
// queue. The members are declared in the order they depend on each other: host is built from fake,
// and the dispatcher's callback posts to it.
class WindowCommands : public ::testing::Test {
 protected:
  WindowCommands() : host(fake), dispatcher([this](std::function<void()> job) { fake.post_main(std::move(job)); }) {
    fake.set_window_event_handler(
        [this](const std::string& l, platform::WindowEvent e) { return on_window_event(host, l, e); });
    // Handler and commands are in place before setup, which opens the window "main" that the tests
    // start from. An empty result means it succeeded.
    register_window_commands(dispatcher, host);
    EXPECT_FALSE(setup(host));
  }

  // Calls a command as the page of `label` would and waits for its answer.
  Answer call(const std::string& label, const std::string& name, const std::string& args) {
    std::optional<Answer> answer;
    dispatcher.dispatch(name, args, commands::Caller{label}, [&](Answer a) { answer = std::move(a); });
    // Without the pumping below, a command that posts to the main thread would never answer. The
    // deadline turns a lost answer into a failed test instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!answer && std::chrono::steady_clock::now() < deadline) {
      if (!fake.run_posted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(answer) << name << " never answered";
    // Falls back to an error answer so that the caller's own checks fail normally instead of
    // reading an empty optional.
    return answer.value_or(Answer::error("no answer"));
  }
  // The lambda returns by value, so tests compare a copy made inside with() and hold no reference
  // into the host's data.
  DocsData snapshot() { return host.docs.with([](DocsData& d) { return d; }); }

  FakePlatform fake;
  Host host;
  commands::Dispatcher dispatcher;
};

// Folds kind and text into one string, so a single comparison checks both. A JSON string keeps its
// quotes, which tells "null" the text from null the value.
std::string json_of(const Answer& a) { return a.kind == Answer::Kind::Json ? a.text : "error: " + a.text; }

TEST_F(WindowCommands, TakePendingPathAnswersOnceAndMarksTheWindow) {
  // No page has asked yet, so the path waits for main instead of opening a second window.
  ASSERT_FALSE(open_path(host, "/a.md"));
  EXPECT_EQ(json_of(call("main", "take_pending_path", "{}")), "\"/a.md\"");
  EXPECT_EQ(json_of(call("main", "take_pending_path", "{}")), "null");
  // The page will not ask again, so the next file goes to a new window.
  ASSERT_FALSE(open_path(host, "/b.md"));
  EXPECT_EQ(fake.created.back(), "doc-1");
}

TEST_F(WindowCommands, CopyPageRunsTheCallingViewsOwnCopy) {
  EXPECT_EQ(json_of(call("main", "copy_page", "{}")), "null");
  EXPECT_EQ(fake.windows["main"].copies, 1);
  // No window is called "gone", so the command must answer with an error. Only the prefix is
  // compared, which leaves the wording free.
  EXPECT_EQ(json_of(call("gone", "copy_page", "{}")).rfind("error: ", 0), 0u);
}

// The first window opened after main is labelled doc-1, so that label asks about its own flag.
// Asking clears it, hence true and then false, while main was never opened fresh.
TEST_F(WindowCommands, TakeFreshAnswersWhetherTheWindowWasOpenedFresh) {
  EXPECT_EQ(json_of(call("doc-1", "open_window", R"({"path":null,"fresh":true})")), "null");
  EXPECT_EQ(json_of(call("doc-1", "take_fresh", "{}")), "true");
  EXPECT_EQ(json_of(call("doc-1", "take_fresh", "{}")), "false");
  EXPECT_EQ(json_of(call("main", "take_fresh", "{}")), "false");
}

TEST_F(WindowCommands, SetWindowStateRecordsAndMarksTheWindow) {
  EXPECT_EQ(json_of(call("main", "set_window_state", R"({"path":"/a.md","dirty":true,"blank":false})")), "null");
  EXPECT_EQ(snapshot().windows.at("main"), (WindowState{"/a.md", true, false}));
  EXPECT_TRUE(fake.windows.at("main").edited);
  // Each call replaces the whole state: with path left out, the earlier "/a.md" becomes nullopt
  // instead of being kept. The window's edited mark follows dirty.
  EXPECT_EQ(json_of(call("main", "set_window_state", R"({"dirty":false,"blank":true})")), "null");
  EXPECT_EQ(snapshot().windows.at("main"), (WindowState{std::nullopt, false, true}));
  EXPECT_FALSE(fake.windows.at("main").edited);
}

TEST_F(WindowCommands, ArgumentErrorsChangeNothing) {
  struct Case { const char* name; const char* args; const char* error_start; };
  // Covers both a missing required key and a value of the wrong type. path may be left out, yet a
  // number there is still refused. Expected texts ending in a colon and space pin only the start,
  // not the parser's detail after it.
  const Case cases[] = {
      {"set_window_state", R"({"path":"/a.md","blank":false})",
       "invalid args `dirty` for command `set_window_state`: command set_window_state missing required key dirty"},
      {"set_window_state", R"({"path":7,"dirty":true,"blank":false})", "invalid args `path` for command `set_window_state`: "},
      {"set_window_state", R"({"dirty":"yes","blank":false})", "invalid args `dirty` for command `set_window_state`: "},
      {"open_tab", "{}", "invalid args `fresh` for command `open_tab`: command open_tab missing required key fresh"},
      {"open_window", R"({"fresh":"no"})", "invalid args `fresh` for command `open_window`: "},
  };
  for (const Case& c : cases) {
    Answer a = call("main", c.name, c.args);
    ASSERT_EQ(a.kind, Answer::Kind::Error) << c.name << " " << c.args;
    EXPECT_EQ(a.text.rfind(c.error_start, 0), 0u) << a.text;
  }
  // No state was recorded, and the one created window is main from the fixture, so no failed call
  // had a partial effect.
  EXPECT_TRUE(snapshot().windows.empty());
  EXPECT_EQ(fake.created.size(), 1u);
}

TEST_F(WindowCommands, OpenWindowFocusesAWindowShowingOrAboutToOpenThePath) {
  ASSERT_FALSE(open_path(host, "/a.md"));  // pending in main
  // main has not shown "/a.md" yet, but the path is pending there, so main is focused and no
  // window is created.
  EXPECT_EQ(json_of(call("main", "open_window", R"({"path":"/a.md"})")), "null");
  EXPECT_EQ(fake.created.size(), 1u);
  EXPECT_EQ(fake.focus_calls.back(), "main");

  // Without a path there is nothing to match, so a new window opens. fresh may be left out here,
  // while open_tab requires it.
  EXPECT_EQ(json_of(call("main", "open_window", "{}")), "null");  // no path, fresh false
  EXPECT_EQ(fake.created.back(), "doc-1");
  EXPECT_TRUE(fake.windows.at("doc-1").visible);
  EXPECT_FALSE(snapshot().fresh_windows.count("doc-1"));
}

TEST_F(WindowCommands, OpenWindowAnswersTheWindowSystemsError) {
  // The path is open nowhere, so the command has to create a window and meets this failure, whose
  // text must come back unchanged.
  fake.fail_create = "cannot create";
  EXPECT_EQ(json_of(call("main", "open_window", R"({"path":"/a.md"})")), "error: cannot create");
}

TEST_F(WindowCommands, OpenTabJoinsTheCallersTabsBeforeItIsShown) {
  EXPECT_EQ(json_of(call("main", "open_tab", R"({"path":"/t.md","fresh":false})")), "null");
  // spec.visible is what was asked for at creation and visible is the state now. Hidden first,
  // then joined to main, then shown: showing it earlier would make it appear briefly as a separate
  // window.
  const auto& tab = fake.windows.at("doc-1");
  EXPECT_EQ(tab.tab_after, "main");
  EXPECT_TRUE(tab.visible);
  EXPECT_TRUE(tab.focused);
  EXPECT_FALSE(tab.spec.visible) << "created hidden, shown only as a tab";
  // The path is only stored at this point; the tab's page collects it later with
  // take_pending_path.
  EXPECT_EQ(snapshot().pending_paths.at("doc-1"), "/t.md");

  // Creating the window succeeds and only the joining fails, so the error is answered although
  // doc-2 already exists.
  fake.fail_add_tab = "no tabs here";
  EXPECT_EQ(json_of(call("main", "open_tab", R"({"path":"/u.md","fresh":false})")), "error: no tabs here");
  EXPECT_TRUE(fake.windows.count("doc-2")) << "a window created before the failure stays";
}

}  // namespace
}  // namespace tolvane::windows
