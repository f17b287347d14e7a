// A sideways extent in 64-bit pixels on a scroll bar that counts in ints: where the pixels
// would not fit the bar's range, one step of the bar is several pixels.
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

class ScrollScale {
 public:
  static constexpr int64_t kBarLimit = std::numeric_limits<int>::max() / 2;

  // The farthest the view scrolls, in pixels.
  void setMaximum(int64_t pixels) {
    max_ = std::max<int64_t>(0, pixels);
    unit_ = max_ / kBarLimit + 1;
  }
  int64_t maximum() const { return max_; }
  int64_t unit() const { return unit_; }
  int64_t clamp(int64_t pixels) const { return std::clamp<int64_t>(pixels, 0, max_); }

  // The bar's range reaches the last pixel; a value maps to the pixel where its step starts.
  int barMaximum() const { return static_cast<int>((max_ + unit_ - 1) / unit_); }
  int barValue(int64_t pixels) const { return static_cast<int>(clamp(pixels) / unit_); }
  int64_t pixels(int barValue) const { return std::min(static_cast<int64_t>(barValue) * unit_, max_); }
  // A length on the bar (a page, a step): at least one of its units.
  int barLength(int64_t pixels) const { return static_cast<int>(std::max<int64_t>(1, (pixels + unit_ - 1) / unit_)); }

 private:
  int64_t max_ = 0;
  int64_t unit_ = 1;
};
