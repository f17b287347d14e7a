/*
 * Caches, for each long line, checkpoints of (offset, x) about kStep bytes apart, found by the
 * caller's Walker. startPoint walks on from the last checkpoint only as far as the wanted offset
 * or x, then answers from the nearest checkpoint at or before it. forgetFrom drops whatever an
 * edit may have moved.
 */
#include "linecheckpoints.h"

#include <algorithm>
#include <cassert>
#include <limits>

LineCheckpoints::Point LineCheckpoints::startPoint(size_t line, size_t start, size_t end, size_t offset, double x,
                                                   const Walker& walk) {
  // A new line beyond kMaxLines empties the whole cache; a line already cached never causes that.
  if (lines_.size() >= kMaxLines && !lines_.count(line)) lines_.clear();
  Line& cp = lines_[line];
  // Point (0, 0) is always first, so every search has a floor.
  if (cp.points.empty()) cp.points.emplace_back(0, 0);
  // By offset, or, when offset is npos, by x.
  const bool byOffset = offset != npos;
  const size_t wantOffset = byOffset ? offset - start : npos;
  const double wantX = byOffset ? std::numeric_limits<double>::infinity() : std::max(x, 0.0);
  while (cp.walked < end - start && cp.walked < wantOffset && cp.walkedX <= wantX) {
    // Walks to the next multiple of kStep; for example, walked 3000 stops at start + 4096.
    const size_t stop = std::min(end, start + (cp.walked / kStep + 1) * kStep);
    const auto [reached, reachedX] = walk(start + cp.walked, cp.walkedX, stop);
    assert(reached - start > cp.walked);
    cp.walked = reached - start;
    cp.walkedX = reachedX;
    cp.points.emplace_back(cp.walked, cp.walkedX);
  }
  auto it = byOffset ? std::upper_bound(cp.points.begin(), cp.points.end(), wantOffset,
                                        [](size_t o, const Point& p) { return o < p.first; })
                     : std::upper_bound(cp.points.begin(), cp.points.end(), wantX,
                                        [](double v, const Point& p) { return v < p.second; });
  // upper_bound finds the first checkpoint past the target; the one before it is at or before the
  // target.
  if (it != cp.points.begin()) --it;
  return {start + it->first, it->second};
}

void LineCheckpoints::forgetFrom(size_t line, size_t inLine) {
  lines_.erase(lines_.upper_bound(line), lines_.end());
  auto it = lines_.find(line);
  if (it == lines_.end()) return;
  // Boundaries before the change stay; the one at it may not (a byte after a lone lead byte).
  auto& points = it->second.points;
  while (points.size() > 1 && points.back().first >= inLine) points.pop_back();
  assert(points.back().first == 0 || points.back().first < inLine);  // behind the edit point
  it->second.walked = points.back().first;
  it->second.walkedX = points.back().second;
}
