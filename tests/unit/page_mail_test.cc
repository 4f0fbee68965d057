// Host-to-page messages that must not be lost: held while the page does not
// listen (starting, or reloading after a crash), then delivered once each, in
// order; the bookkeeping alone and with the window events on the fake.
#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"
#include "windows/events.h"
#include "windows/held_messages.h"
#include "windows/page_mail.h"
#include "windows/windows.h"

namespace tolvane::windows {
namespace {

using platform::FakePlatform;
using platform::WindowEvent;

std::vector<std::string> payloads(const std::vector<PageMessage>& messages) {
  std::vector<std::string> out;
  for (const PageMessage& m : messages) out.push_back(m.payload);
  return out;
}

TEST(HeldMessages, EachEventGoesInOrderOnceItsListenerIsThere) {
  HeldMessages held;
  held.hold("main", {"menu", "1"});
  held.hold("main", {"open-path", "2"});
  held.hold("main", {"menu", "3"});
  held.hold("doc-1", {"menu", "other window"});
  auto only_menu = [](const std::string& e) { return e == "menu"; };
  EXPECT_EQ(payloads(held.take("main", only_menu)), (std::vector<std::string>{"1", "3"}));
  EXPECT_TRUE(held.take("main", only_menu).empty());  // taken once
  EXPECT_EQ(held.held("main"), 1u);
  EXPECT_EQ(payloads(held.take("main", [](const std::string&) { return true; })), (std::vector<std::string>{"2"}));
  EXPECT_EQ(held.held("doc-1"), 1u);
  held.forget("doc-1");
  EXPECT_EQ(held.held("doc-1"), 0u);
}

TEST(HeldMessages, AMessageHandedBackKeepsItsPlaceAndWaitsForTheNextListen) {
  HeldMessages held;
  auto all = [](const std::string&) { return true; };
  held.hold("main", {"menu", "first"});
  auto first = held.take("main", all);
  held.hold("main", {"menu", "second"});
  ASSERT_EQ(first.size(), 1u);
  // The page it went to had nobody listening: not again until the page listens anew.
  held.give_back("main", first[0], true);
  EXPECT_TRUE(held.take("main", [](const std::string& e) { return e == "nothing"; }).empty());
  EXPECT_EQ(payloads(held.take("main", all)), (std::vector<std::string>{"second"}));
  EXPECT_TRUE(held.take("main", all).empty());
  held.page_listened("main");
  EXPECT_EQ(payloads(held.take("main", all)), (std::vector<std::string>{"first"}));

  // Replaced before it could go: it may go again at once, before later ones.
  held.hold("main", {"menu", "a"});
  auto a = held.take("main", all);
  held.hold("main", {"menu", "b"});
  held.give_back("main", a[0], false);
  EXPECT_EQ(payloads(held.take("main", all)), (std::vector<std::string>{"a", "b"}));
}

TEST(HeldMessages, APageThatNeverListensKeepsOnlyTheNewest) {
  HeldMessages held(3);
  for (int i = 0; i < 5; ++i) held.hold("main", {"menu", std::to_string(i)});
  EXPECT_EQ(payloads(held.take("main", [](const std::string&) { return true; })),
            (std::vector<std::string>{"2", "3", "4"}));
}

class PageMail : public ::testing::Test {
 protected:
  PageMail() : host(fake) {
    fake.set_window_event_handler([this](const std::string& l, WindowEvent e) { return on_window_event(host, l, e); });
    fake.set_drop_handler(
        [this](const std::string& l, const std::vector<std::string>& paths) { files_dropped(host, l, paths); });
    EXPECT_FALSE(setup(host));
  }
  std::vector<std::string> sent_payloads() {
    std::vector<std::string> out;
    for (const auto& s : fake.sent) out.push_back(s.event + " " + s.payload);
    return out;
  }
  void listen(const std::string& event) {
    host.events.page_listen("main", event);
    page_listened(host, "main");
  }
  FakePlatform fake;
  Host host;
};

TEST_F(PageMail, ACommandChosenWhileTheCrashedPageReloadsReachesTheNewPageOnce) {
  listen("menu");
  ASSERT_FALSE(send_to_page(host, "main", "menu", "\"bold\""));
  EXPECT_EQ(sent_payloads(), (std::vector<std::string>{"menu \"bold\""}));

  fake.simulate_event("main", WindowEvent::PageEnded);
  ASSERT_FALSE(send_to_page(host, "main", "menu", "\"save\""));
  fake.simulate_event("main", WindowEvent::PageLoadStarted);
  ASSERT_FALSE(send_to_page(host, "main", "menu", "\"save-as\""));
  fake.simulate_event("main", WindowEvent::PageLoadFinished);
  EXPECT_EQ(fake.sent.size(), 1u);

  listen("open-path");
  EXPECT_EQ(fake.sent.size(), 1u);
  listen("menu");
  EXPECT_EQ(sent_payloads(), (std::vector<std::string>{"menu \"bold\"", "menu \"save\"", "menu \"save-as\""}));
  listen("menu");  // a second listener of the same event
  EXPECT_EQ(fake.sent.size(), 3u);
}

TEST_F(PageMail, AMessageThePageDidNotTakeGoesToItsNextListenerOnly) {
  listen("menu");
  ASSERT_FALSE(send_to_page(host, "main", "menu", "\"save\""));
  ASSERT_EQ(fake.sent.size(), 1u);
  // Unread by the page that was there: held, then sent when the page listens again.
  fake.sent[0].unread(true);
  EXPECT_EQ(fake.sent.size(), 1u);
  listen("menu");
  ASSERT_EQ(fake.sent.size(), 2u);
  EXPECT_EQ(fake.sent[1].payload, "\"save\"");

  // The page was replaced before it could go, and the new one listens already.
  fake.sent[1].unread(false);
  ASSERT_EQ(fake.sent.size(), 3u);
  EXPECT_EQ(fake.sent[2].payload, "\"save\"");
}

TEST_F(PageMail, AFileDroppedWhileTheCrashedPageReloadsReachesTheNewPageInItsTurn) {
  listen(kFileDropEvent);
  listen("menu");
  fake.simulate_event("main", WindowEvent::PageEnded);
  fake.simulate_event("main", WindowEvent::PageLoadStarted);
  ASSERT_FALSE(send_to_page(host, "main", "menu", "\"save\""));
  fake.simulate_drop("main", {"/tmp/a b.md"});
  fake.simulate_event("main", WindowEvent::PageLoadFinished);
  EXPECT_TRUE(fake.sent.empty()) << "nobody listens on the new page yet";

  listen(kFileDropEvent);
  EXPECT_EQ(sent_payloads(), (std::vector<std::string>{std::string(kFileDropEvent) + " {\"paths\":[\"/tmp/a b.md\"]}"}));
  listen("menu");
  ASSERT_EQ(fake.sent.size(), 2u);
  EXPECT_EQ(fake.sent[1].payload, "\"save\"");

  // Not taken by the page it reached: it waits for that page's next listen.
  fake.sent[0].unread(true);
  EXPECT_EQ(fake.sent.size(), 2u);
  listen(kFileDropEvent);
  ASSERT_EQ(fake.sent.size(), 3u);
  EXPECT_EQ(fake.sent[2].event, kFileDropEvent);
}

TEST_F(PageMail, HeldMessagesGoWithTheirWindow) {
  ASSERT_FALSE(send_to_page(host, "main", "menu", "\"save\""));
  EXPECT_EQ(host.held.held("main"), 1u);
  ASSERT_FALSE(fake.destroy_window("main"));
  EXPECT_EQ(host.held.held("main"), 0u);
  EXPECT_EQ(send_to_page(host, "main", "menu", "\"save\""), "window not found: main");
  EXPECT_EQ(host.held.held("main"), 0u);
}

}  // namespace
}  // namespace tolvane::windows
