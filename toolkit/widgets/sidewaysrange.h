// How far a view that does not wrap scrolls sideways, in 64-bit pixels, and the steps of a
// scroll bar that counts in ints for it. Lines not drawn yet are estimated from the longest
// line's bytes; what was drawn is known. Where the pixels would not fit the bar's range, one
// step of the bar is several pixels.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

class SidewaysRange {
 public:
  static constexpr int64_t kBarLimit = std::numeric_limits<int>::max() / 2;

  // A new text or font: a byte is taken as byteWidth wide until the longest line is measured.
  void reset(double byteWidth) {
    byte_width_ = byteWidth;
    forgetDrawn();
    longest_ = 0;
  }
  // The longest line now has longestBytes. When it got shorter (it shrank or went), what was
  // drawn and measured for it no longer holds: the width is estimated again and learned again
  // from what is drawn next.
  void followLongest(size_t longestBytes) {
    if (longestBytes < longest_) forgetDrawn();
    longest_ = longestBytes;
  }
  // Something was drawn or found as far as x; true when the range may have grown.
  bool noteX(double x) {
    if (x <= widest_) return false;
    widest_ = x;
    return true;
  }
  // A line of lineBytes ends at x. One as long as the longest tells how wide its bytes are
  // drawn (the widest such measure counts); true when the range may have changed.
  bool noteLineEnd(double x, size_t lineBytes, size_t longestBytes) {
    const bool grew = noteX(x);
    if (lineBytes == 0 || lineBytes != longestBytes) return grew;
    const double scale = x / static_cast<double>(lineBytes);
    if (measured_ && scale <= byte_scale_) return grew;
    byte_scale_ = scale;
    measured_ = true;
    return true;
  }
  // The first bytesToX bytes of a line of lineBytes reach x. Until a longest line is measured
  // to its end, its bytes drawn wider than taken widen the estimate; true when it changed.
  bool noteLinePart(double x, size_t bytesToX, size_t lineBytes, size_t longestBytes) {
    if (measured_ || bytesToX == 0 || lineBytes != longestBytes) return false;
    const double scale = x / static_cast<double>(bytesToX);
    if (scale <= byteScale()) return false;
    byte_scale_ = scale;
    return true;
  }
  // The text's width when its longest line has longestBytes bytes.
  double textWidth(size_t longestBytes) const {
    return std::max(static_cast<double>(longestBytes) * byteScale(), widest_);
  }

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
  void forgetDrawn() {
    byte_scale_ = -1;
    measured_ = false;
    widest_ = 0;
  }

  double byte_width_ = 1;
  double byteScale() const { return byte_scale_ < 0 ? byte_width_ : byte_scale_; }

  double byte_scale_ = -1;  // width of a byte of the longest line as drawn; < 0 not known
  bool measured_ = false;   // byte_scale_ comes from a longest line's end
  double widest_ = 0;       // the farthest x drawn or found
  size_t longest_ = 0;      // bytes of the longest line, as last followed
  int64_t max_ = 0;
  int64_t unit_ = 1;
};
