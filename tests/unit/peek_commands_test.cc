// The preview commands on the fake window system: web addresses only, one
// view per calling window, placed and hidden as asked, gone when the page
// reloads or the window goes.
#include "windows/peek_commands.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"
#include "windows/page_calls.h"
#include "windows/windows.h"

namespace tolvane::windows {
namespace {

using platform::FakePlatform;
using platform::WindowEvent;

// As in the page call tests, declaration order is construction order: host, dispatcher and calls
// each depend on members above them.
class PeekTest : public ::testing::Test {
 protected:
  // Only the preview commands are registered with the dispatcher. After setup there are three
  // windows, "main", "doc-1" and "doc-2", so a test can check that one caller's view leaves
  // another's alone.
  PeekTest()
      : host(fake), dispatcher([this](std::function<void()> job) { fake.post_main(std::move(job)); }),
        calls(host, dispatcher) {
    fake.set_window_event_handler([this](const std::string& l, WindowEvent e) { return on_window_event(host, l, e); });
    fake.set_call_handler([this](const std::string& l, const std::string& n, const std::string& a, platform::Reply r) {
      calls.handle(l, n, a, std::move(r));
    });
    register_peek_commands(dispatcher, host);
    EXPECT_FALSE(setup(host));
    EXPECT_TRUE(create_document_window(host, std::nullopt, false, true).ok());
    EXPECT_TRUE(create_document_window(host, std::nullopt, false, true).ok());
  }
  // Runs posted jobs until the reply arrives, and returns an empty string if 100 rounds bring
  // none.
  std::string call(const std::string& label, const std::string& name, const std::string& args = "{}") {
    std::string reply;
    fake.simulate_call(label, name, args, [&](std::string r) { reply = std::move(r); });
    for (int i = 0; i < 100 && reply.empty(); ++i) fake.run_posted();
    return reply;
  }
  // The address goes through dump() so that quotes or backslashes in it cannot break the JSON. The
  // fractional y shows that positions are not cut to whole numbers.
  static std::string open_args(const std::string& url) {
    return R"({"url":)" + nlohmann::json(url).dump() + R"(,"x":10,"y":20.5,"width":300,"height":400})";
  }

  FakePlatform fake;
  Host host;
  commands::Dispatcher dispatcher;
  PageCalls calls;
};

// The listed addresses, from local files and the app's own schemes to plain text and nothing at
// all, get one and the same error, and no view is created for them.
TEST_F(PeekTest, OnlyWebPagesOpen) {
  const std::string refused = R"({"ok":false,"error":"Only web pages open in the preview."})";
  for (const char* url : {"file:///etc/passwd", "tolvane://localhost/app", "tolvane-asset://localhost/%2Fa",
                          "javascript:alert(1)", "data:text/html,x", "about:blank", "mailto:a@b.c", "not a url", ""})
    EXPECT_EQ(call("main", "open_peek", open_args(url)), refused) << url;
  EXPECT_TRUE(fake.peeks.empty());
  // The address is stored in normal form: scheme and host in lower case, the space as %20.
  EXPECT_EQ(call("main", "open_peek", open_args("HTTPS://Docs.Example/a b")), R"({"ok":true,"value":null})");
  // count comes before the [] lookups because [] on a map would insert an empty view and hide a
  // missing one.
  ASSERT_EQ(fake.peeks.count("main"), 1u);
  EXPECT_EQ(fake.peeks["main"].url, "https://docs.example/a%20b");
  EXPECT_EQ(fake.peeks["main"].place.y, 20.5);
  // x is given, so y is the first missing key and the one the error names.
  EXPECT_EQ(call("main", "open_peek", R"({"url":"https://a.example","x":1})"),
            R"({"ok":false,"error":"invalid args `y` for command `open_peek`: command open_peek missing required key y"})");
}

// Placing without a view answers ok and must not create one. Closing is equally forgiving: the
// second close_peek finds nothing and still succeeds, so a page need not track whether its view
// exists.
TEST_F(PeekTest, PlacesAndHidesTheCallersViewOnly) {
  call("main", "open_peek", open_args("https://a.example/"));
  EXPECT_EQ(call("doc-1", "place_peek", R"({"x":1,"y":2,"width":3,"height":4,"visible":false})"),
            R"({"ok":true,"value":null})");
  EXPECT_EQ(fake.peeks.count("doc-1"), 0u);  // no view there: nothing happens
  call("main", "place_peek", R"({"x":50,"y":60,"width":70,"height":80,"visible":false})");
  EXPECT_EQ(fake.peeks["main"].place.x, 50);
  EXPECT_FALSE(fake.peeks["main"].visible);
  // A new address in the same view keeps it hidden until the page shows it.
  call("main", "open_peek", open_args("https://b.example/"));
  EXPECT_EQ(fake.peeks["main"].url, "https://b.example/");
  EXPECT_FALSE(fake.peeks["main"].visible);
  EXPECT_EQ(call("main", "close_peek"), R"({"ok":true,"value":null})");
  EXPECT_TRUE(fake.peeks.empty());
  EXPECT_EQ(call("main", "close_peek"), R"({"ok":true,"value":null})");
}

// The reload comes first because "main" must still exist to open a view again on the second pass;
// Destroyed ends its life. "doc-1" keeps its view both times, since removal goes by the label of
// the event.
TEST_F(PeekTest, ReloadAndWindowCloseRemoveTheView) {
  for (WindowEvent e : {WindowEvent::PageLoadStarted, WindowEvent::Destroyed}) {
    call("main", "open_peek", open_args("https://a.example/"));
    call("doc-1", "open_peek", open_args("https://b.example/"));
    fake.simulate_event("main", e);
    // Lets any removal queued for the main thread happen before the views are counted.
    fake.run_posted();
    EXPECT_EQ(fake.peeks.count("main"), 0u);
    EXPECT_EQ(fake.peeks.count("doc-1"), 1u);
    if (e == WindowEvent::Destroyed) break;
  }
}

}  // namespace
}  // namespace tolvane::windows
