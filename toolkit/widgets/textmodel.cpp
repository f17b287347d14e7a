#include "textmodel.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "hugepages.h"

TextModel::TextModel() : own_(std::make_shared<std::string>()) {
  ix_.starts.reset(new size_t[16]);
  ix_.cap = 16;
  ix_.count = ix_.gap = ix_.from = 1;
  ix_.starts[0] = 0;
  ix_.shortCounts.assign(kShortLine, 0);
  ix_.shortCounts[0] = 1;
}

std::string& TextModel::writable() {
  if (own_.use_count() > 1) own_ = std::make_shared<std::string>(*own_);
  return *own_;
}

// ---- line starts ---------------------------------------------------------------

// Puts the gap before `line`: the starts passed over move across it.
void TextModel::moveGap(size_t line) noexcept {
  size_t* s = ix_.starts.get();
  const size_t room = ix_.cap - ix_.count;
  if (line > ix_.gap)
    std::copy(s + ix_.gap + room, s + line + room, s + ix_.gap);
  else
    std::copy_backward(s + line, s + ix_.gap, s + ix_.gap + room);
  ix_.gap = line;
}

void TextModel::addToStarts(size_t from, size_t to, size_t delta) noexcept {
  size_t* s = ix_.starts.get();
  const size_t room = ix_.cap - ix_.count;
  for (size_t i = from; i < std::min(to, ix_.gap); ++i) s[i] += delta;
  for (size_t i = std::max(from, ix_.gap); i < to; ++i) s[i + room] += delta;
}

// Makes the pending shift start at `line`: the starts passed over take it or give it back.
void TextModel::moveShift(size_t line) noexcept {
  if (ix_.shift != 0) {
    if (line > ix_.from)
      addToStarts(ix_.from, line, ix_.shift);
    else
      addToStarts(line, ix_.from, 0 - ix_.shift);
  }
  ix_.from = line;
  if (line == ix_.count) ix_.shift = 0;
}

void TextModel::resizeIndex(size_t cap) {
  std::unique_ptr<size_t[]> grown(new size_t[cap]);
  const size_t after = ix_.count - ix_.gap;
  std::copy_n(ix_.starts.get(), ix_.gap, grown.get());
  std::copy_n(ix_.starts.get() + ix_.cap - after, after, grown.get() + cap - after);
  ix_.starts = std::move(grown);
  ix_.cap = cap;
}

// While a text of known size is coming, the index grows, once 64 KB are in,
// to the lines that the density so far gives for the whole of it (a copy of
// a small index, early), else by half. A plain doubling would copy a large
// index late and hold both copies at once.
void TextModel::growIndex(size_t indexedTo) {
  const size_t lines = ix_.count;
  size_t want = std::max<size_t>(16, lines + lines / 2);
  if (expected_ > indexedTo && indexedTo >= 64 * 1024) {
    const double scaled = static_cast<double>(lines) * static_cast<double>(expected_) / static_cast<double>(indexedTo);
    want = std::max(want, std::min(static_cast<size_t>(scaled * 1.0625) + 64, expected_ + 1));
  }
  resizeIndex(want);
  vq_adviseHugePages(ix_.starts.get() + lines, (ix_.cap - lines) * sizeof(size_t));
}

size_t TextModel::lineEnd(size_t line) const {
  return line + 1 < ix_.count ? lineStart(line + 1) - 1 : own_->size();
}

size_t TextModel::lineOf(size_t offset) const {
  // Searched from the end in growing steps: appends ask about the last lines.
  const size_t n = ix_.count;
  size_t step = 1;
  while (step < n && lineStart(n - step) > offset) step *= 2;
  size_t lo = step < n ? n - step : 0;  // starts at or before offset
  size_t hi = n - step / 2;             // starts past offset, or the end
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    (lineStart(mid) <= offset ? lo : hi) = mid;
  }
  return lo;
}

// ---- lines per length ------------------------------------------------------------

void TextModel::countLength(size_t length, size_t lines) {
  if (length < kShortLine)
    ix_.shortCounts[length] += lines;
  else
    ix_.longCounts[length] += lines;
  ix_.longest = std::max(ix_.longest, length);
}

void TextModel::uncountLength(size_t length, size_t lines) noexcept {
  size_t left;
  if (length < kShortLine) {
    left = ix_.shortCounts[length] -= lines;
  } else {
    const auto it = ix_.longCounts.find(length);
    assert(it != ix_.longCounts.end() && it->second >= lines);
    left = it->second -= lines;
    if (left == 0) ix_.longCounts.erase(it);
  }
  if (left > 0 || length != ix_.longest) return;
  // The last of the longest went: the next length that has lines.
  if (!ix_.longCounts.empty()) {
    ix_.longest = ix_.longCounts.rbegin()->first;
    return;
  }
  size_t l = std::min(length, kShortLine);
  while (l > 0 && ix_.shortCounts[l - 1] == 0) --l;
  ix_.longest = l > 0 ? l - 1 : 0;
}

void TextModel::uncountLines(size_t from, size_t n) noexcept {
  for (size_t line = from; line < from + n; ++line) uncountLength(lineEnd(line) - lineStart(line), 1);
}

// ---- changes ---------------------------------------------------------------------

void TextModel::indexFrom(size_t offset, size_t& counted) {
  moveShift(ix_.count);
  moveGap(ix_.count);
  const std::string& s = *own_;
  const char* base = s.data();
  const char* p = base + offset;
  const char* end = base + s.size();
  size_t* starts = ix_.starts.get();
  size_t n = ix_.count, cap = ix_.cap;
  size_t prev = starts[n - 1];
  // Lines of one length in a row are counted at once; the longest so far is
  // kept aside and noted at the end (lengths not counted yet are not in it).
  size_t* shortCounts = ix_.shortCounts.data();
  size_t longest = ix_.longest;
  // Lines [runFrom, n - 1) have the length runLength and are not counted yet.
  size_t runLength = 0, runFrom = n - 1;
  auto flush = [&](size_t to) {
    const size_t run = to - runFrom;
    runFrom = to;
    if (runLength < kShortLine) {
      shortCounts[runLength] += run;
    } else {
      ix_.count = ix_.gap = ix_.from = n;
      countLength(runLength, run);
    }
    longest = std::max(longest, runLength);
    counted += run;
  };
  auto add = [&](const char* start) {
    const size_t at = static_cast<size_t>(start - base);
    if (n == cap) {
      ix_.count = ix_.gap = ix_.from = n;
      growIndex(at);
      starts = ix_.starts.get();
      cap = ix_.cap;
    }
    const size_t length = at - 1 - prev;
    if (length != runLength) {
      flush(n - 1);
      runLength = length;
    }
    starts[n++] = at;
    prev = at;
  };
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!lf) break;
    const bool shortLine = lf - p < 16;
    p = lf + 1;
    add(p);
    if (shortLine) {
      // Short lines: the next stretch byte by byte, not a call per line.
      for (const char* stop = p + std::min<ptrdiff_t>(256, end - p); p < stop; ++p)
        if (*p == '\n') add(p + 1);
    }
  }
  ix_.count = ix_.gap = ix_.from = n;
  flush(n - 1);
  ix_.longest = std::max(ix_.longest, longest);
  countLength(s.size() - prev, 1);
  ++counted;
}

void TextModel::reserve(size_t total) {
  try {
    std::string& text = writable();
    if (total > text.capacity()) {
      // And room for the keys typed next, so that the first of them does not move the text.
      std::string room;
      room.reserve(total + 64 * 1024);
      vq_adviseHugePages(room.data(), room.capacity());
      room.append(text);
      text.swap(room);
    }
  } catch (const std::bad_alloc&) {
    return;
  }
  expected_ = total;
}

void TextModel::assign(std::string&& text) { assign(std::make_shared<std::string>(std::move(text))); }

void TextModel::assign(std::shared_ptr<std::string> text) {
  if (!text) text = std::make_shared<std::string>();
  own_.swap(text);
  try {
    indexAll(*text);
  } catch (...) {
    own_.swap(text);
    throw;
  }
}

// The index of the whole text, in the room of the old one. On failure the
// old one is made again in that room (it only grew) beside its kept counts.
void TextModel::indexAll(const std::string& before) {
  std::vector<size_t> shortCounts(kShortLine, 0);
  shortCounts.swap(ix_.shortCounts);
  std::map<size_t, size_t> longCounts;
  longCounts.swap(ix_.longCounts);
  const size_t longest = ix_.longest;
  ix_.count = ix_.gap = ix_.from = 1;
  ix_.shift = 0;
  ix_.starts[0] = 0;
  ix_.longest = 0;
  size_t counted = 0;
  try {
    indexFrom(0, counted);
  } catch (...) {
    size_t n = 1;
    const char* base = before.data();
    const char* end = base + before.size();
    for (const char* p = base; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))));)
      ix_.starts[n++] = static_cast<size_t>(++p - base);
    ix_.count = ix_.gap = ix_.from = n;
    ix_.shortCounts.swap(shortCounts);
    ix_.longCounts.swap(longCounts);
    ix_.longest = longest;
    throw;
  }
  expected_ = 0;
}

void TextModel::append(const char* p, size_t n) {
  const size_t old = own_->size();
  std::string& text = writable();
  if (old + n > text.capacity()) {
    // Grow by doubling, into memory that fills with few page faults.
    std::string grown;
    grown.reserve(std::max(2 * text.capacity(), old + n));
    vq_adviseHugePages(grown.data(), grown.capacity());
    grown.append(text);
    text.swap(grown);
  }
  const size_t lines = ix_.count;
  const size_t lastLength = old - lineStart(lines - 1);
  text.append(p, n);
  size_t counted = 0;
  try {
    indexFrom(old, counted);
  } catch (...) {
    uncountLines(lines - 1, counted);
    ix_.count = ix_.gap = ix_.from = lines;
    text.resize(old);
    throw;
  }
  uncountLength(lastLength, 1);
}

void TextModel::splice(size_t offset, size_t removed, const char* added, size_t addedLen) {
  offset = std::min(offset, own_->size());
  removed = std::min(removed, own_->size() - offset);
  if (addedLen == 0) added = "";
  const size_t first = lineOf(offset);
  const size_t last = removed > 0 ? lineOf(offset + removed) : first;
  const size_t lastEnd = lineEnd(last);
  size_t breaks = 0;
  for (const char* p = added; (p = static_cast<const char*>(std::memchr(p, '\n', addedLen - (p - added)))); ++p)
    ++breaks;
  // What may fail comes first: room for the starts, the text's own copy, the
  // new lines' lengths (taken back if the text cannot grow).
  const size_t lines = ix_.count - (last - first) + breaks;
  if (lines > ix_.cap) resizeIndex(std::max(lines, ix_.cap + ix_.cap / 2));
  std::string& text = writable();
  // Calls f with the length of each of the first `limit` lines the splice makes.
  auto newLengths = [&](size_t limit, auto&& f) {
    size_t head = offset - lineStart(first), from = 0;
    for (size_t line = 0; line < limit; ++line) {
      const void* lf = line < breaks ? std::memchr(added + from, '\n', addedLen - from) : nullptr;
      const size_t to = lf ? static_cast<size_t>(static_cast<const char*>(lf) - added) : addedLen;
      f(head + to - from + (lf ? 0 : lastEnd - offset - removed));
      head = 0;
      from = to + 1;
    }
  };
  size_t counted = 0;
  try {
    newLengths(breaks + 1, [&](size_t length) {
      countLength(length, 1);
      ++counted;
    });
    text.replace(offset, removed, added, addedLen);
  } catch (...) {
    newLengths(counted, [&](size_t length) { uncountLength(length, 1); });
    throw;
  }
  // The old lines' lengths go (the starts are still the old ones).
  for (size_t line = first; line < last; ++line) uncountLength(lineStart(line + 1) - 1 - lineStart(line), 1);
  uncountLength(lastEnd - lineStart(last), 1);
  // The later starts take the shift, pending. Where lines come or go, the starts of
  // those that began in the removed bytes fall into the gap and the new ones land in it.
  moveShift(first + 1);
  if (last > first || breaks > 0) {
    moveGap(first + 1);
    ix_.count -= last - first;
    for (const char* p = added; (p = static_cast<const char*>(std::memchr(p, '\n', addedLen - (p - added))));) {
      ++p;
      assert(ix_.count < ix_.cap);
      ix_.starts[ix_.gap++] = offset + static_cast<size_t>(p - added);
      ++ix_.count;
    }
    ix_.from = ix_.gap;
  }
  ix_.shift += addedLen - removed;
  if (ix_.from == ix_.count) ix_.shift = 0;
  // Line starts ascend across the patched stretch, the line before and after it included.
  assert([&] {
    const size_t to = std::min(ix_.count, first + breaks + 2);
    for (size_t line = first + 1; line < to; ++line)
      if (lineStart(line - 1) >= lineStart(line)) return false;
    return true;
  }());
}
