// The window icon compiled into the program is the application's icon: 32 x
// 32 RGBA, drawn (mostly opaque), with a transparent margin at the corners.
#include "lib/app_icon.h"

#include <gtest/gtest.h>

namespace tolvane::app_icon {
namespace {

TEST(AppIcon, IsA32By32PictureWithRoundCorners) {
  ASSERT_EQ(kPixels.size(), 4096u);
  auto alpha = [](int x, int y) { return kPixels[(y * kSize + x) * 4 + 3]; };
  int opaque = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) opaque += alpha(x, y) > 200;
  EXPECT_GT(opaque, kSize * kSize / 2);
  EXPECT_GT(alpha(16, 16), 200);
  EXPECT_LT(alpha(0, 0), 64);
}

}  // namespace
}  // namespace tolvane::app_icon
