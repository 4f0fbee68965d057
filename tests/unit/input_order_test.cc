// Keys and clicks reach the page in the order they were made.
#include "platform/input_order.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane::platform {
namespace {

using Order = InputOrder<char>;

// Collects what ready() releases, in order, so each test can compare one string. The letters are
// labels chosen by the test; the InputKind decides how an event is held.
std::string drain(Order& order) {
  std::string out;
  order.ready([&](InputKind, char c) { out += c; });
  return out;
}

TEST(InputOrder, KeysAfterAClickWaitUntilThePageSawTheClick) {
  Order order;
  // True from arrive() means the event may go to the page at once; false means it is kept until
  // ready() releases it.
  EXPECT_TRUE(order.arrive(InputKind::Press, 'P'));
  EXPECT_TRUE(order.arrive(InputKind::Release, 'R'));
  EXPECT_FALSE(order.arrive(InputKind::KeyPress, 'a'));
  // The release of a kept key is kept too, or it would reach the page before its own press.
  EXPECT_FALSE(order.arrive(InputKind::KeyRelease, 'A'));
  EXPECT_FALSE(order.arrive(InputKind::KeyPress, 'b'));
  EXPECT_EQ(drain(order), "") << "the page has not seen the click yet";
  // One report covers the press and its release together.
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
  // Two keys are still unseen, so the first report is not enough to free the click.
  order.key_seen();
  EXPECT_EQ(drain(order), "");
  order.key_seen();
  EXPECT_EQ(drain(order), "PR") << "the click goes; the key behind it waits for it";
  order.click_seen();
  EXPECT_EQ(drain(order), "c");
}

TEST(InputOrder, ForgettingUnseenEventsLetsEverythingKeptGoInOrder) {
  Order order;
  // 'P' goes straight on and is the one unseen event; 'a', 'Q' and 'b' are kept behind it.
  // Forgetting clears what the page was given, not what is still kept.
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
  // Reports with nothing outstanding must not be saved as credit. Otherwise 'P' would count as
  // already seen and 'a' would go through at once.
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
  // This releases 'a', which is then itself unseen, so command '2' stays kept, and 'b' behind it.
  EXPECT_EQ(drain(order), "a") << "the command waits for the key given before it";
  order.key_seen();
  // A released command leaves nothing for the page to report, so 'b' follows in the same drain.
  EXPECT_EQ(drain(order), "2b");
  EXPECT_FALSE(order.holding());
}

TEST(InputOrder, ACommandWaitsOutASlowPageWithoutLimit) {
  // Each key keeps the page busy: probes come back only after the key they
  // queued behind, each with the page's report of the next key between.
  Order order;
  // Three keys go out unreported, so the command needs three reports, one per round of the loop
  // below.
  for (char key : std::string("RST")) EXPECT_TRUE(order.arrive(InputKind::KeyPress, key));
  EXPECT_FALSE(order.arrive(InputKind::Command, 'S'));
  for (int key = 0; key < 3; ++key) {
    EXPECT_EQ(drain(order), "") << "the page has not received every key";
    ASSERT_TRUE(order.wants_probe());
    order.probe_sent();
    // The report arrives between the probe and its answer, so that answer is no evidence of a lost
    // event.
    order.key_seen();
    EXPECT_FALSE(order.probe_answered()) << "a report came between: nothing is forgotten";
  }
  EXPECT_EQ(drain(order), "S");
  // Probes are wanted while something is kept behind unseen events; now neither remains.
  EXPECT_FALSE(order.wants_probe());
}

TEST(InputOrder, EventsThePageNeverReportsAreFoundOutByProbesNotByTime) {
  struct Case {
    const char* name;
    std::string given;  // k: a key press, p: a click (press and release), all unreported
    int quiet_probes;   // answered in a row with no report before the rest goes
  };
  // In these cases the number of quiet probes is one more than the number of unreported keys or
  // clicks: one click needs two, two keys need three. A press and its release count as one.
  for (const Case& c : {Case{"one click", "p", 2}, Case{"two keys", "kk", 3}, Case{"two clicks", "pp", 3}}) {
    Order order;
    for (char e : c.given) {
      if (e == 'k') order.arrive(InputKind::KeyPress, 'k');
      else order.arrive(InputKind::Press, 'p'), order.arrive(InputKind::Release, 'r');
    }
    EXPECT_FALSE(order.arrive(InputKind::Command, 'C')) << c.name;
    for (int i = 1; i <= c.quiet_probes; ++i) {
      ASSERT_TRUE(order.wants_probe()) << c.name;
      order.probe_sent();
      // Just the last probe of the row may answer true; an earlier true would give up on events
      // the page could still report.
      EXPECT_EQ(order.probe_answered(), i == c.quiet_probes) << c.name << ", probe " << i;
    }
    EXPECT_EQ(drain(order), "C") << c.name;
    EXPECT_FALSE(order.unseen()) << c.name;
  }
}

TEST(InputOrder, AProbeSentBeforeAnEventWasGivenProvesNothingAboutIt) {
  Order order;
  order.arrive(InputKind::KeyPress, 'a');
  EXPECT_FALSE(order.arrive(InputKind::Press, 'P'));
  order.probe_sent();
  order.key_seen();
  // The report for 'a' came while this probe was out, so it is not a quiet one.
  EXPECT_FALSE(order.probe_answered());
  EXPECT_EQ(drain(order), "P");
  EXPECT_FALSE(order.arrive(InputKind::KeyPress, 'b'));
  order.probe_sent();
  // Another click given while the probe is out (the key still waits).
  order.click_seen();
  // 'b' goes out here, after the second probe was sent, and becomes the unseen event that 'Q'
  // waits for.
  EXPECT_EQ(drain(order), "b");
  EXPECT_FALSE(order.arrive(InputKind::Press, 'Q'));
  EXPECT_FALSE(order.probe_answered()) << "sent before 'b' was given";
  order.probe_sent();
  // The first quiet probe sent after 'b'. One unreported event needs two, as in the table above.
  EXPECT_FALSE(order.probe_answered());
  order.probe_sent();
  EXPECT_TRUE(order.probe_answered()) << "two quiet probes after 'b': it will never be reported";
  EXPECT_EQ(drain(order), "Q");
}

TEST(InputOrder, KeysForAViewThatReportsNothingHoldNothingBack) {
  Order order;
  // Passes at once and leaves nothing to wait for, which is why the click after it also goes at
  // once.
  EXPECT_TRUE(order.arrive(InputKind::Elsewhere, 'x'));
  EXPECT_TRUE(order.arrive(InputKind::Press, 'P')) << "nothing waits for a key the preview took";
  EXPECT_TRUE(order.arrive(InputKind::Release, 'R'));
  EXPECT_FALSE(order.arrive(InputKind::KeyPress, 'a'));
  EXPECT_FALSE(order.arrive(InputKind::Elsewhere, 'y')) << "keeps its place behind what waits";
  order.click_seen();
  // Both go together: 'y' keeps its place behind 'a' but need not wait until 'a' is seen.
  EXPECT_EQ(drain(order), "ay");
  EXPECT_FALSE(order.arrive(InputKind::Command, 'C')) << "the document's key is not received yet";
  // One report is enough, because of "ay" just 'a' was given to a view that reports.
  order.key_seen();
  EXPECT_EQ(drain(order), "C");
}

}  // namespace
}  // namespace tolvane::platform
