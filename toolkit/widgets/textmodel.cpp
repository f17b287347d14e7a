#include "textmodel.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#include "hugepages.h"

TextModel::TextModel() : own_(std::make_shared<std::string>()), line_starts_{0} {}

std::string& TextModel::writable() {
  if (own_.use_count() > 1) own_ = std::make_shared<std::string>(*own_);
  return *own_;
}

void TextModel::indexFrom(size_t offset) {
  const std::string& s = *own_;
  const char* base = s.data();
  const char* p = base + offset;
  const char* end = base + s.size();
  // The longest line is followed on the way (it matters only while not stale).
  size_t prev = line_starts_.back();
  size_t longest = longest_;
  auto add = [&](const char* start) {
    const size_t at = static_cast<size_t>(start - base);
    if (line_starts_.size() == line_starts_.capacity()) growIndex(at);
    line_starts_.push_back(at);
    longest = std::max(longest, at - 1 - prev);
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
  longest_ = std::max(longest, s.size() - prev);
}

// While a text of known size is coming, the index grows, once 64 KB are in,
// to the lines that the density so far gives for the whole of it (a copy of
// a small index, early), else by half. A plain doubling would copy a large
// index late and hold both copies at once.
void TextModel::growIndex(size_t indexedTo) {
  const size_t lines = line_starts_.size();
  size_t want = std::max<size_t>(16, lines + lines / 2);
  if (expected_ > indexedTo && indexedTo >= 64 * 1024) {
    const double scaled = static_cast<double>(lines) * static_cast<double>(expected_) / static_cast<double>(indexedTo);
    want = std::max(want, std::min(static_cast<size_t>(scaled * 1.0625) + 64, expected_ + 1));
  }
  line_starts_.reserve(want);
  vq_adviseHugePages(line_starts_.data() + lines, (line_starts_.capacity() - lines) * sizeof(size_t));
}

void TextModel::reserve(size_t total) {
  std::string& text = writable();
  if (total > text.capacity()) {
    try {
      // And room for the keys typed next, so that the first of them does not move the text.
      std::string room;
      room.reserve(total + 64 * 1024);
      vq_adviseHugePages(room.data(), room.capacity());
      room.append(text);
      text.swap(room);
    } catch (const std::bad_alloc&) {
      return;
    }
  }
  expected_ = total;
}

void TextModel::assign(std::string&& text) { assign(std::make_shared<std::string>(std::move(text))); }

void TextModel::assign(std::shared_ptr<std::string> text) {
  own_ = text ? std::move(text) : std::make_shared<std::string>();
  indexAll();
}

void TextModel::indexAll() {
  line_starts_.assign(1, 0);
  indexFrom(0);
  longest_stale_ = true;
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
  text.append(p, n);
  indexFrom(old);
}

void TextModel::noteLengths(size_t firstLine, size_t lastLine) {
  if (longest_stale_) return;
  for (size_t line = firstLine; line <= lastLine; ++line)
    longest_ = std::max(longest_, lineEnd(line) - line_starts_[line]);
}

size_t TextModel::longestLine() const {
  if (longest_stale_) {
    longest_ = 0;
    for (size_t line = 0; line < line_starts_.size(); ++line)
      longest_ = std::max(longest_, lineEnd(line) - line_starts_[line]);
    longest_stale_ = false;
  }
  return longest_;
}

void TextModel::splice(size_t offset, size_t removed, const char* added, size_t addedLen) {
  offset = std::min(offset, own_->size());
  removed = std::min(removed, own_->size() - offset);
  const size_t first = lineOf(offset);
  const bool splits = addedLen > 0 && std::memchr(added, '\n', addedLen) != nullptr;
  // A line that may get shorter (bytes go, or a break comes in) and was the longest: count again.
  bool shortensLongest = false;
  if (!longest_stale_ && (removed > 0 || splits))
    for (size_t line = first, last = lineOf(offset + removed); line <= last && !shortensLongest; ++line)
      shortensLongest = lineEnd(line) - line_starts_[line] == longest_;
  writable().replace(offset, removed, added, addedLen);
  // Lines that started inside the removed range are gone; later ones shift.
  auto begin = line_starts_.begin() + static_cast<long>(first) + 1;
  auto end = std::upper_bound(begin, line_starts_.end(), offset + removed);
  begin = line_starts_.erase(begin, end);
  const long delta = static_cast<long>(addedLen) - static_cast<long>(removed);
  for (auto it = begin; it != line_starts_.end(); ++it) *it = static_cast<size_t>(static_cast<long>(*it) + delta);
  std::vector<size_t> inserted;
  for (size_t i = 0; i < addedLen; ++i)
    if (added[i] == '\n') inserted.push_back(offset + i + 1);
  [[maybe_unused]] const auto at = line_starts_.insert(begin, inserted.begin(), inserted.end());
  // Line starts ascend across the patched stretch, the line before and after it included.
  assert(std::adjacent_find(at - 1, std::min(at + static_cast<long>(inserted.size()) + 1, line_starts_.end()),
                            [](size_t a, size_t b) { return a >= b; }) ==
         std::min(at + static_cast<long>(inserted.size()) + 1, line_starts_.end()));
  if (shortensLongest)
    longest_stale_ = true;
  else
    noteLengths(first, first + inserted.size());
}

size_t TextModel::lineEnd(size_t line) const {
  return line + 1 < line_starts_.size() ? line_starts_[line + 1] - 1 : own_->size();
}

size_t TextModel::lineOf(size_t offset) const {
  // Searched from the end in growing steps: appends ask about the last lines.
  const size_t n = line_starts_.size();
  size_t step = 1;
  while (step < n && line_starts_[n - step] > offset) step *= 2;
  const auto from = line_starts_.begin() + static_cast<long>(step < n ? n - step : 0);
  const auto to = line_starts_.begin() + static_cast<long>(n - step / 2);
  return static_cast<size_t>(std::upper_bound(from, to, offset) - line_starts_.begin()) - 1;
}
