// Boundaries of long lines every so many bytes, with their x, so that a position in a
// megabyte-long line is found without walking the line from its start. Kept for a few lines;
// an edit forgets what it may have moved.
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class LineCheckpoints {
 public:
  using Point = std::pair<size_t, double>;  // (offset, x)
  // Walks characters from the boundary `from` at x to the first boundary at or after stop (or
  // the line's end); returns it with its x.
  using Walker = std::function<Point(size_t from, double x, size_t stop)>;
  static constexpr size_t npos = size_t(-1);
  static constexpr size_t kStep = 2048;  // bytes between two checkpoints

  // A boundary of the line [start, end) at or before offset, with its x; with offset npos,
  // one at or before x instead. Walks on from the last checkpoint as far as needed.
  Point startPoint(size_t line, size_t start, size_t end, size_t offset, double x, const Walker& walk);
  // An edit at offset inLine of line: later lines and the line's checkpoints at or after it go.
  void forgetFrom(size_t line, size_t inLine);
  void clear() { lines_.clear(); }
  bool empty() const { return lines_.empty(); }

 private:
  struct Line {
    std::vector<Point> points;  // (offset in line, x), ascending
    size_t walked = 0;          // offset in line the points reach
    double walkedX = 0;
  };
  static constexpr size_t kMaxLines = 32;
  std::map<size_t, Line> lines_;
};
