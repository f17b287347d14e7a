// The sideways range of a view in 64-bit pixels: its width from what was drawn and from the
// longest line's bytes, and a scroll bar of ints that reaches every pixel at any width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "sidewaysrange.h"

namespace {

// Each parameter is a width in pixels, which includes negative, zero, past-int and huge values.
class SidewaysRangeAt : public ::testing::TestWithParam<int64_t> {};

TEST_P(SidewaysRangeAt, TheBarReachesEveryPixelFromTheStartToTheEnd) {
  SidewaysRange s;
  // The checks below read back maximum() rather than the parameter, so they hold whatever a
  // negative width is stored as.
  s.setMaximum(GetParam());
  const int64_t max = s.maximum();
  // The bar's range stays within half of the int range, even for a width of 2^50 pixels.
  EXPECT_LE(s.barMaximum(), std::numeric_limits<int>::max() / 2);
  EXPECT_EQ(s.pixels(0), 0);
  // The last bar value must land exactly on the last pixel, not one step short.
  EXPECT_EQ(s.pixels(s.barMaximum()), max);
  // Any pixel lies within one step of the value it maps to, so a view that scrolls by pixels
  // itself shows it.
  for (int64_t x : {int64_t(0), max / 3, max / 2 + 1, max - 1, max}) {
    // The clamp keeps sample points in range when max is 0, where max - 1 would be -1.
    x = std::clamp<int64_t>(x, 0, max);
    // Pixel to bar value and back: the result is the start of the step that holds x.
    const int64_t start = s.pixels(s.barValue(x));
    EXPECT_LE(start, x);
    // unit() is the pixel span of one bar step, so x may lie at most unit() - 1 past that start.
    EXPECT_LT(x - start, s.unit());
  }
  // A page one pixel wide still gives the bar a length of at least one.
  EXPECT_GE(s.barLength(1), 1);
}

// The widths sit on each side of kBarLimit and of 2^31, where the bar's values must stop matching
// pixels one to one.
INSTANTIATE_TEST_SUITE_P(Widths, SidewaysRangeAt,
                         ::testing::Values(int64_t(-5), int64_t(0), int64_t(800), int64_t(SidewaysRange::kBarLimit),
                                           int64_t(SidewaysRange::kBarLimit) + 1, int64_t(1) << 31,
                                           int64_t(5033164800),  // 629 MB of full-width characters, 8 px a byte
                                           int64_t(1) << 50));

// The text's width: estimated at 8 px a byte until a line as long as the longest is measured.
struct WidthCase {
  const char* name;
  // Calls replayed on the range after reset(8), before the width is asked.
  void (*notes)(SidewaysRange&);
  // The byte count passed to textWidth.
  size_t longest;  // bytes of the longest line when asked
  // The expected width, compared exactly.
  double width;
};
// Lets gtest print a case by its name.
void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }
class SidewaysWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(SidewaysWidth, FollowsWhatWasMeasured) {
  SidewaysRange s;
  // Starts every case at the estimate of 8 px a byte, so 1000 bytes with nothing measured give
  // 8000.
  s.reset(8);
  GetParam().notes(s);
  EXPECT_EQ(s.textWidth(GetParam().longest), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SidewaysWidth,
    ::testing::Values(
        WidthCase{"NothingMeasured", [](SidewaysRange&) {}, 1000, 8000},
        WidthCase{"TheLongestLineIsNarrower", [](SidewaysRange& s) { s.noteLineEnd(7000, 1000, 1000); }, 1000, 7000},
        WidthCase{"TheLongestLineGrowsAtItsScale", [](SidewaysRange& s) { s.noteLineEnd(7000, 1000, 1000); }, 1010,
                  7070},
        WidthCase{"AShorterLineTellsNoScale", [](SidewaysRange& s) { s.noteLineEnd(100, 10, 1000); }, 1000, 8000},
        WidthCase{"ADrawnRowWiderThanTheEstimate", [](SidewaysRange& s) { s.noteX(90000); }, 1000, 90000},
        WidthCase{"TheWidestScaleCounts",
                  [](SidewaysRange& s) {
                    // 80000 px for 1000 bytes is 80 px a byte; the narrower 7 px a byte after it
                    // does not lower that, so 2000 bytes give 160000.
                    s.noteLineEnd(80000, 1000, 1000);  // tabs
                    s.noteLineEnd(7000, 1000, 1000);
                  },
                  2000, 160000},
        WidthCase{"AStretchDrawnWiderWidensTheEstimate",
                  [](SidewaysRange& s) { s.noteLinePart(4000, 100, 1000, 1000); }, 1000, 40000},
        WidthCase{"AStretchDrawnNarrowerLeavesIt", [](SidewaysRange& s) { s.noteLinePart(500, 100, 1000, 1000); },
                  1000, 8000},
        WidthCase{"AStretchOfAShorterLineTellsNothing",
                  [](SidewaysRange& s) { s.noteLinePart(4000, 100, 999, 1000); }, 1000, 8000},
        WidthCase{"TheMeasuredEndOutranksAStretch",
                  [](SidewaysRange& s) {
                    s.noteLinePart(4000, 100, 1000, 1000);
                    // 30 px a byte, measured at the line's end, replaces the stretch's 40, and the
                    // later stretch at 50 is ignored: 2000 × 30 = 60000.
                    s.noteLineEnd(30000, 1000, 1000);
                    s.noteLinePart(5000, 100, 1000, 1000);
                  },
                  2000, 60000},
        WidthCase{"AResetForgetsTheScale",
                  [](SidewaysRange& s) {
                    s.noteLineEnd(7000, 1000, 1000);
                    // The 7 px a byte learned before is dropped, and the width falls back to 1000
                    // × 8.
                    s.reset(8);
                  },
                  1000, 8000},
        WidthCase{"AResetForgetsAWiderScale",
                  [](SidewaysRange& s) {
                    s.noteLineEnd(80000, 1000, 1000);
                    s.reset(8);
                  },
                  1000, 8000},
        WidthCase{"AResetForgetsTheWidest",
                  [](SidewaysRange& s) {
                    s.noteX(90000);
                    s.reset(8);
                  },
                  1000, 8000},
        WidthCase{"AfterAResetAStretchWidensTheEstimateAgain",
                  [](SidewaysRange& s) {
                    s.noteLineEnd(7000, 1000, 1000);
                    s.reset(8);
                    // A stretch of 4000 px over 100 bytes gives 40 px a byte, so 1000 bytes give
                    // 40000.
                    s.noteLinePart(4000, 100, 1000, 1000);
                  },
                  1000, 40000},
        // The longest line shrinks or goes: what was drawn and measured for it goes too.
        WidthCase{"TheLongestShrinksFromTabsToLetters",
                  [](SidewaysRange& s) {
                    s.followLongest(1000);
                    s.noteLineEnd(80000, 1000, 1000);
                    // Shrinking the longest to 999 drops the 80 px a byte scale, leaving 999 × 8 =
                    // 7992.
                    s.followLongest(999);
                  },
                  999, 7992},
        WidthCase{"TheDrawnLongestGoes",
                  [](SidewaysRange& s) {
                    s.followLongest(20000);
                    s.noteX(116799);
                    // The drawn 116799 goes with the line it came from, leaving 3 × 8 = 24.
                    s.followLongest(3);
                  },
                  3, 24},
        WidthCase{"AfterAShrinkTheScaleIsLearnedAgain",
                  [](SidewaysRange& s) {
                    s.followLongest(1000);
                    s.noteLineEnd(80000, 1000, 1000);
                    s.followLongest(999);
                    // 6993 px for 999 bytes is 7 px a byte.
                    s.noteLineEnd(6993, 999, 999);
                  },
                  999, 6993},
        WidthCase{"AGrowingLongestKeepsWhatWasMeasured",
                  [](SidewaysRange& s) {
                    s.followLongest(1000);
                    s.noteLineEnd(7000, 1000, 1000);
                    s.noteX(7500);
                    s.followLongest(1000);
                    // Growing from 1000 to 1010 bytes keeps both notes, so the width is the larger
                    // of 1010 × 7 = 7070 and the drawn 7500.
                    s.followLongest(1010);
                  },
                  1010, 7500}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

}  // namespace
