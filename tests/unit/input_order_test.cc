// Keys and clicks reach the page in the order they were made.
#include "platform/input_order.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane::platform {
namespace {

using Order = InputOrder<char>;

std::string drain(Order& order) {
  std::string out;
  order.ready([&](InputKind, char c) { out += c; });
  return out;
}

TEST(InputOrder, KeysAfterAClickWaitUntilThePageSawTheClick) {
  Order order;
  EXPECT_TRUE(order.arrive(InputKind::Press, 'P'));
  EXPECT_TRUE(order.arrive(InputKind::Release, 'R'));
  EXPECT_FALSE(order.arrive(InputKind::KeyPress, 'a'));
  EXPECT_FALSE(order.arrive(InputKind::KeyRelease, 'A'));
  EXPECT_FALSE(order.arrive(InputKind::KeyPress, 'b'));
  EXPECT_EQ(drain(order), "") << "the page has not seen the click yet";
  order.click_seen();
  EXPECT_EQ(drain(order), "aAb");
  EXPECT_FALSE(order.holding());
}

TEST(InputOrder, AClickAfterTypingWaitsForTheKeysAndKeysAfterItWaitForIt) {
  Order order;
  EXPECT_TRUE(order.arrive(InputKind::KeyPress, 'a'));
  EXPECT_TRUE(order.arrive(InputKind::KeyPress, 'b'));
  EXPECT_FALSE(order.arrive(InputKind::Press, 'P'));
  EXPECT_FALSE(order.arrive(InputKind::Release, 'R'));
  EXPECT_FALSE(order.arrive(InputKind::KeyPress, 'c')) << "behind the click";
  order.key_seen();
  EXPECT_EQ(drain(order), "");
  order.key_seen();
  EXPECT_EQ(drain(order), "PR") << "the click goes; the key behind it waits for it";
  order.click_seen();
  EXPECT_EQ(drain(order), "c");
}

TEST(InputOrder, ForgettingUnseenEventsLetsEverythingKeptGoInOrder) {
  Order order;
  order.arrive(InputKind::Press, 'P');
  order.arrive(InputKind::KeyPress, 'a');
  order.arrive(InputKind::Press, 'Q');
  order.arrive(InputKind::KeyPress, 'b');
  order.forget_unseen();
  // 'a' goes; 'Q' then waits for 'a' until that is seen or forgotten too.
  EXPECT_EQ(drain(order), "a");
  order.forget_unseen();
  EXPECT_EQ(drain(order), "Q");
  order.forget_unseen();
  EXPECT_EQ(drain(order), "b");
}

TEST(InputOrder, ExtraAnswersNeverLetALaterEventSkipAhead) {
  Order order;
  order.click_seen();
  order.key_seen();
  EXPECT_TRUE(order.arrive(InputKind::Press, 'P'));
  EXPECT_FALSE(order.arrive(InputKind::KeyPress, 'a'));
  EXPECT_EQ(drain(order), "");
}

TEST(InputOrder, ACommandWaitsForEveryKeyAndClickBeforeIt) {
  Order order;
  EXPECT_TRUE(order.arrive(InputKind::Command, '1')) << "nothing before it";
  EXPECT_TRUE(order.arrive(InputKind::Press, 'P'));
  EXPECT_FALSE(order.arrive(InputKind::KeyPress, 'a'));
  EXPECT_FALSE(order.arrive(InputKind::Command, '2'));
  EXPECT_FALSE(order.arrive(InputKind::KeyPress, 'b')) << "behind the command";
  order.click_seen();
  EXPECT_EQ(drain(order), "a") << "the command waits for the key given before it";
  order.key_seen();
  EXPECT_EQ(drain(order), "2b");
  EXPECT_FALSE(order.holding());
}

}  // namespace
}  // namespace tolvane::platform
