// Telling a key handed back by a web view from a new one.
#include "platform/key_ledger.h"

#include <gtest/gtest.h>

namespace tolvane::platform {
namespace {

// Keeps the second and fourth fields fixed, so stamps from this helper differ by time alone unless
// a keyval is given.
KeyStamp key(std::uint32_t time, std::uint32_t keyval = 'x') { return KeyStamp{time, 53, keyval, 0}; }

TEST(KeyLedger, AKeyHandedBackIsKnownOnceAndANewOneIsNot) {
  KeyLedger ledger;
  // The owner is identified by its address, so a local int can stand for a view; its value plays
  // no part.
  int view = 0;
  ledger.note(&view, key(100));
  EXPECT_EQ(ledger.take_returned(key(101)), nullptr) << "a new press";
  EXPECT_EQ(ledger.take_returned(key(100)), &view);
  EXPECT_EQ(ledger.take_returned(key(100)), nullptr) << "ends after one return";
}

TEST(KeyLedger, AReturnForgetsTheOwnersEarlierKeysOnly) {
  KeyLedger ledger;
  int a = 0, b = 0;
  ledger.note(&a, key(1));
  ledger.note(&b, key(2));
  ledger.note(&a, key(3));
  ledger.note(&a, key(4));
  // Returning a's key 3 also drops a's key 1, which leaves b's key 2 and a's key 4, hence the size
  // of 2 below.
  EXPECT_EQ(ledger.take_returned(key(3)), &a);
  EXPECT_EQ(ledger.size(), 2u) << "b's key and a's later key stay";
  EXPECT_EQ(ledger.take_returned(key(1)), nullptr) << "a answered its earlier key";
  EXPECT_EQ(ledger.take_returned(key(2)), &b);
  EXPECT_EQ(ledger.take_returned(key(4)), &a);
}

TEST(KeyLedger, TheSameKeyAtAnotherTimeOrWithOtherModifiersIsAnotherPress) {
  KeyLedger ledger;
  int a = 0;
  ledger.note(&a, KeyStamp{10, 53, 'x', 0});
  // Differs in the last field alone. The failed lookups do not use up the entry, so the exact
  // stamp is still found at the end.
  EXPECT_EQ(ledger.take_returned(KeyStamp{10, 53, 'x', 4}), nullptr);
  EXPECT_EQ(ledger.take_returned(KeyStamp{11, 53, 'x', 0}), nullptr);
  EXPECT_EQ(ledger.take_returned(KeyStamp{10, 53, 'x', 0}), &a);
}

TEST(KeyLedger, ForgetsAViewThatWentAwayAndStaysBounded) {
  KeyLedger ledger;
  int a = 0, b = 0;
  ledger.note(&a, key(1));
  ledger.note(&b, key(2));
  ledger.forget(&a);
  EXPECT_EQ(ledger.take_returned(key(1)), nullptr);
  // Notes three times the limit without a return. The size must stop at kLimit, and the newest key
  // must be among those kept.
  for (std::uint32_t t = 10; t < 10 + 3 * KeyLedger::kLimit; ++t) ledger.note(&b, key(t));
  EXPECT_EQ(ledger.size(), KeyLedger::kLimit);
  EXPECT_EQ(ledger.take_returned(key(10 + 3 * KeyLedger::kLimit - 1)), &b);
}

}  // namespace
}  // namespace tolvane::platform
