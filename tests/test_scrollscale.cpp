// The sideways scroll range in 64-bit pixels on a scroll bar of ints: every pixel up to the
// last is reached, at any width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "scrollscale.h"

namespace {

class ScrollScaleAt : public ::testing::TestWithParam<int64_t> {};

TEST_P(ScrollScaleAt, TheBarReachesEveryPixelFromTheStartToTheEnd) {
  ScrollScale s;
  s.setMaximum(GetParam());
  const int64_t max = s.maximum();
  EXPECT_LE(s.barMaximum(), std::numeric_limits<int>::max() / 2);
  EXPECT_EQ(s.pixels(0), 0);
  EXPECT_EQ(s.pixels(s.barMaximum()), max);
  // Any pixel lies within one step of the value it maps to, so a view that scrolls by pixels
  // itself shows it.
  for (int64_t x : {int64_t(0), max / 3, max / 2 + 1, max - 1, max}) {
    x = std::clamp<int64_t>(x, 0, max);
    const int64_t start = s.pixels(s.barValue(x));
    EXPECT_LE(start, x);
    EXPECT_LT(x - start, s.unit());
  }
  EXPECT_GE(s.barLength(1), 1);
}

INSTANTIATE_TEST_SUITE_P(Widths, ScrollScaleAt,
                         ::testing::Values(int64_t(-5), int64_t(0), int64_t(800), int64_t(ScrollScale::kBarLimit),
                                           int64_t(ScrollScale::kBarLimit) + 1, int64_t(1) << 31,
                                           int64_t(5033164800),  // 629 MB of full-width characters, 8 px a byte
                                           int64_t(1) << 50));

}  // namespace
