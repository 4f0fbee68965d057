// Routing of opened files, window labels and registry rules, on the fake
// window system.
#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"
#include "windows/windows.h"

namespace tolvane::windows {
namespace {

using platform::FakePlatform;
using platform::WindowEvent;

// Unlike the page call fixture, this one does not run setup, because some tests need the time
// before it: queued paths, a first window that fails, a dark appearance. It calls the window
// functions directly, so it needs no dispatcher.
class Registry : public ::testing::Test {
 protected:
  Registry() : host(fake) {
    fake.set_window_event_handler([this](const std::string& l, WindowEvent e) { return on_window_event(host, l, e); });
  }
  // Returns a copy, which does not follow later changes; take a new one after each step.
  DocsData snapshot() { return host.docs.with([](DocsData& d) { return d; }); }
  // Writes the state a page would report, replacing the whole entry for that label. path is the
  // file shown, dirty means unsaved changes, and blank means the library screen.
  void report(const std::string& label, std::optional<std::string> path, bool dirty, bool blank) {
    host.docs.with([&](DocsData& d) {
      d.windows[label] = {std::move(path), dirty, blank};
      return 0;
    });
  }
  // An empty string means that no path waits for this label.
  std::string pending(const std::string& label) {
    auto d = snapshot();
    auto it = d.pending_paths.find(label);
    return it == d.pending_paths.end() ? "" : it->second;
  }
  // ASSERT macros need a function returning void, which is why this is a helper and not part of
  // the constructor. A failure here leaves only the helper, not the test that called it.
  void ready_with_main() { ASSERT_FALSE(setup(host)); }

  FakePlatform fake;
  Host host;
};

// Before setup, open_path only records the path and builds nothing. setup then routes the queue in
// order: the first path goes to "main", which has none yet, and the other two each get a window of
// their own. The paths wait as pending until the pages ask for them.
TEST_F(Registry, PathsBeforeSetupAreQueuedThenRouted) {
  EXPECT_FALSE(open_path(host, "/a.md"));
  EXPECT_FALSE(open_path(host, "/b.md"));
  EXPECT_FALSE(open_path(host, "/c.md"));
  EXPECT_EQ(snapshot().queued_paths, (std::vector<std::string>{"/a.md", "/b.md", "/c.md"}));
  EXPECT_TRUE(fake.created.empty());

  ASSERT_FALSE(setup(host));
  auto d = snapshot();
  EXPECT_TRUE(d.ready);
  EXPECT_TRUE(d.queued_paths.empty());
  EXPECT_EQ(fake.created, (std::vector<std::string>{"main", "doc-1", "doc-2"}));
  EXPECT_EQ(pending("main"), "/a.md");
  EXPECT_EQ(pending("doc-1"), "/b.md");
  EXPECT_EQ(pending("doc-2"), "/c.md");
}

TEST_F(Registry, WindowsGetTheFixedTitleSizesAndStartPage) {
  ready_with_main();
  const auto& spec = fake.windows.at("main").spec;
  EXPECT_EQ(spec.title, "Tolvane");
  EXPECT_EQ(spec.url, "tolvane://localhost/app");
  EXPECT_EQ(std::tie(spec.width, spec.height, spec.min_width, spec.min_height), std::tuple(1080, 760, 520, 420));
  EXPECT_TRUE(fake.windows.at("main").visible);
}

// The first request hands the path to "main" and focuses it; the second finds it already pending
// there and focuses again. Hence two focus calls and still one window. Without the look at pending
// paths, a quick double open would show the file twice.
TEST_F(Registry, ASecondRequestForAPendingPathOnlyFocuses) {
  ready_with_main();
  ASSERT_FALSE(open_path(host, "/a.md"));   // becomes main's pending path
  ASSERT_FALSE(open_path(host, "/a.md"));
  EXPECT_EQ(fake.created.size(), 1u);
  EXPECT_EQ(fake.focus_calls, (std::vector<std::string>{"main", "main"}));
}

TEST_F(Registry, AWindowShowingThePathIsFocused) {
  ready_with_main();
  // Unsaved changes do not matter here, since focusing a window replaces nothing in it.
  report("main", "/a.md", true, false);
  ASSERT_FALSE(open_path(host, "/a.md"));
  EXPECT_EQ(fake.created.size(), 1u);
  EXPECT_EQ(fake.focus_calls.back(), "main");
  // Exact text: another spelling of the same file is another file.
  ASSERT_FALSE(open_path(host, "/./a.md"));
  EXPECT_EQ(fake.created.size(), 2u);
}

// Reuse needs a window that is blank and not dirty. The first half has a blank but dirty "main",
// so "/a.md" gets the new window "doc-1". The second half reports "doc-1" as blank and clean, and
// "/b.md" is sent to it as an event instead of opening a third window.
TEST_F(Registry, OnlyACleanLibraryWindowIsReused) {
  ready_with_main();
  report("main", std::nullopt, true, true);  // library screen with unsaved changes
  ASSERT_FALSE(open_path(host, "/a.md"));
  EXPECT_TRUE(fake.sent.empty());
  EXPECT_EQ(fake.created.size(), 2u);

  // The page listens for paths before it reports its library screen.
  host.events.page_listen("doc-1", "open-path");
  report("doc-1", std::nullopt, false, true);
  ASSERT_FALSE(open_path(host, "/b.md"));
  ASSERT_EQ(fake.sent.size(), 1u);
  EXPECT_EQ(fake.sent[0].label, "doc-1");
  EXPECT_EQ(fake.sent[0].event, "open-path");
  EXPECT_EQ(fake.sent[0].payload, "\"/b.md\"");
  EXPECT_EQ(fake.focus_calls.back(), "doc-1");
  // open_path wrote this entry itself, without waiting for a report from the page. That closes the
  // gap in which a second request would still see a blank window.
  EXPECT_EQ(snapshot().windows.at("doc-1"), (WindowState{"/b.md", false, false}));
  // Marked at once: the same file again only focuses.
  ASSERT_FALSE(open_path(host, "/b.md"));
  EXPECT_EQ(fake.sent.size(), 1u);
}

// The window is marked with the path although sending failed, and the mark is not undone. The
// caller learns of the failure from the returned text.
TEST_F(Registry, AFailedOpenPathEventIsReportedAndTheStateKept) {
  ready_with_main();
  host.events.page_listen("main", "open-path");
  report("main", std::nullopt, false, true);
  fake.fail_emit = "page gone";
  EXPECT_EQ(open_path(host, "/a.md"), "page gone");
  EXPECT_EQ(snapshot().windows.at("main").path, "/a.md");
}

TEST_F(Registry, AWindowThatAlreadyAskedForItsPathIsNotGivenOne) {
  ready_with_main();
  // A label in answered has already asked for its pending path. One stored for it now might never
  // be collected, so the file goes to a new window instead.
  host.docs.with([](DocsData& d) { return d.answered.insert("main"); });
  ASSERT_FALSE(open_path(host, "/a.md"));
  EXPECT_EQ(fake.created, (std::vector<std::string>{"main", "doc-1"}));
  EXPECT_EQ(pending("doc-1"), "/a.md");
  EXPECT_EQ(pending("main"), "");
}

// "doc-1" is created as fresh and has not asked for a path, so it would otherwise look like a
// window still waiting for one. Reporting a file in "main" rules that window out, which leaves
// "doc-2" as the only right answer.
TEST_F(Registry, FreshWindowsAreNotGivenPaths) {
  ready_with_main();
  Created fresh = create_document_window(host, std::nullopt, true, true);
  ASSERT_TRUE(fresh.ok());
  report("main", "/x.md", false, false);
  ASSERT_FALSE(open_path(host, "/a.md"));
  EXPECT_EQ(fake.created.back(), "doc-2");
  EXPECT_EQ(pending("doc-2"), "/a.md");
}

// Numbers only go up, even when no window is left, and the first label "main" does not come back
// either. Pending paths, listeners and previews are keyed by label, so a reused one could pick up
// what belonged to an earlier window.
TEST_F(Registry, LabelsAreNeverReused) {
  ready_with_main();
  ASSERT_TRUE(create_document_window(host, std::nullopt, false, true).ok());
  ASSERT_TRUE(create_document_window(host, std::nullopt, false, true).ok());
  for (const char* l : {"main", "doc-1", "doc-2"}) ASSERT_FALSE(fake.destroy_window(l));
  EXPECT_TRUE(fake.windows.empty());
  EXPECT_EQ(create_document_window(host, std::nullopt, false, true).label, "doc-3");
}

TEST_F(Registry, DestroyingAWindowForgetsItsLabelEverywhere) {
  ready_with_main();
  bool peek_closed = false;
  host.close_peek_view = [&](const std::string& l) { peek_closed = l == "doc-1"; };
  ASSERT_TRUE(create_document_window(host, "/a.md", true, true).ok());
  // The shown path differs from the pending "/a.md" on purpose, so that both tables hold an entry
  // for "doc-1" to be removed.
  report("doc-1", "/b.md", true, false);
  host.events.page_listen("doc-1", "menu");
  ASSERT_FALSE(fake.destroy_window("doc-1"));
  auto d = snapshot();
  EXPECT_FALSE(d.windows.count("doc-1"));
  EXPECT_FALSE(d.pending_paths.count("doc-1"));
  EXPECT_FALSE(d.fresh_windows.count("doc-1"));
  EXPECT_FALSE(host.events.page_listens("doc-1", "menu"));
  EXPECT_TRUE(peek_closed);
  // The file is no longer routed to the gone label.
  report("main", "/x.md", false, false);
  // "main" shows another file by now, so a leftover entry for "doc-1" would be the only reason not
  // to build "doc-2".
  ASSERT_FALSE(open_path(host, "/b.md"));
  EXPECT_EQ(fake.created.back(), "doc-2");
}

// "main" is occupied, so the open has to build a window, and that fails. The pending entry must go
// as well: if it stayed, the next request for "/a.md" would count as already open and try to focus
// a window that does not exist. The number 1 is spent, so the retry becomes "doc-2".
TEST_F(Registry, AWindowThatFailsToBuildLeavesNothingBehind) {
  ready_with_main();
  fake.fail_create = "no display";
  report("main", "/x.md", false, false);
  EXPECT_EQ(open_path(host, "/a.md"), "no display");
  auto d = snapshot();
  EXPECT_FALSE(d.pending_paths.count("doc-1"));
  EXPECT_EQ(d.next_number, 2u);  // the number stays used
  fake.fail_create.reset();
  // The same file can be opened afterwards.
  ASSERT_FALSE(open_path(host, "/a.md"));
  EXPECT_EQ(fake.created.back(), "doc-2");
  EXPECT_EQ(pending("doc-2"), "/a.md");
}

TEST_F(Registry, SetupFailsWhenTheFirstWindowCannotBeBuilt) {
  fake.fail_create = "no display";
  EXPECT_EQ(setup(host), "no display");
}

// The appearance is looked up each time a window is built, not once at start: "main" gets the dark
// value, and "doc-1", built after the switch, does not.
TEST_F(Registry, DarkAppearanceGivesNewWindowsTheDarkBackground) {
  fake.dark = true;
  ready_with_main();
  EXPECT_EQ(fake.windows.at("main").background, 0x171717FFu);
  fake.dark = false;
  ASSERT_TRUE(create_document_window(host, std::nullopt, false, true).ok());
  EXPECT_EQ(fake.windows.at("doc-1").background, 0u);
}

TEST_F(Registry, PageLoadsCloseThePreviewAndResetListeners) {
  ready_with_main();
  int closed = 0;
  host.close_peek_view = [&](const std::string&) { ++closed; };
  host.events.page_listen("main", "menu");
  fake.simulate_event("main", WindowEvent::PageLoadStarted);
  fake.simulate_event("main", WindowEvent::PageLoadFinished);
  // Two, because the start and the finish of a load each close the preview.
  EXPECT_EQ(closed, 2);
  EXPECT_FALSE(host.events.page_listens("main", "menu"));
}

// Whether a page listens decides the outcome. "main" listens, so it stays open and gets the event;
// "doc-1" does not, so it closes at once, or a page that never started could not be closed.
// request_close reports no error either way.
TEST_F(Registry, CloseRequestsGoToAListeningPageElseTheWindowCloses) {
  ready_with_main();
  ASSERT_TRUE(create_document_window(host, std::nullopt, false, true).ok());
  host.events.page_listen("main", kCloseRequestedEvent);
  ASSERT_FALSE(fake.request_close("main"));
  EXPECT_TRUE(fake.windows.count("main"));
  ASSERT_EQ(fake.sent.size(), 1u);
  EXPECT_EQ(fake.sent[0].event, kCloseRequestedEvent);
  ASSERT_FALSE(fake.request_close("doc-1"));
  EXPECT_FALSE(fake.windows.count("doc-1"));
}

}  // namespace
}  // namespace tolvane::windows
