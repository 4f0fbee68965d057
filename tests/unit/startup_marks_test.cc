/*
 * Checks that startup moments are recorded only once enabled, keep their first time and come out
 * as JSON; the marks are shared by the whole process, so the fixture resets them after each test.
 */
#include "lib/startup_marks.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvane {
namespace {

class StartupMarks : public ::testing::Test {
 protected:
  void TearDown() override { startup_marks::reset(); }
};

TEST_F(StartupMarks, NotesNothingUnlessEnabled) {
  startup_marks::note("main");
  EXPECT_EQ(startup_marks::json(), "{}");
}

TEST_F(StartupMarks, KeepsTheFirstTimeOfEachMomentInWallClockMilliseconds) {
  startup_marks::enable();
  startup_marks::note("main");
  auto first = nlohmann::json::parse(startup_marks::json());
  startup_marks::note("shown");
  startup_marks::note("main");
  auto later = nlohmann::json::parse(startup_marks::json());
  // Three notes leave two keys, because the second "main" neither adds an entry nor moves the
  // first time.
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later["host:main"], first["host:main"]);
  EXPECT_GE(later["host:shown"].get<double>(), later["host:main"].get<double>());
  // Since the epoch, as the page's performance.timeOrigin: past 2020.
  EXPECT_GT(later["host:main"].get<double>(), 1.6e12);
}

}  // namespace
}  // namespace tolvane
