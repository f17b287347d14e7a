#include "textmodel.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "hugepages.h"

TextModel::TextModel() : own_(std::make_shared<std::string>()), bytes_(own_), line_starts_{0} {}

std::string& TextModel::writable() {
  // Held by the model alone: own_ and bytes_ are its two references.
  if (!own_ || own_.use_count() > 2) {
    own_ = std::make_shared<std::string>(*bytes_);
    bytes_ = own_;
  }
  return *own_;
}

void TextModel::indexFrom(size_t offset) {
  const std::string& s = *bytes_;
  const char* base = s.data();
  const char* p = base + offset;
  const char* end = base + s.size();
  while (p < end) {
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
    if (!lf) break;
    p = static_cast<const char*>(lf) + 1;
    line_starts_.push_back(static_cast<size_t>(p - base));
  }
}

void TextModel::assign(std::shared_ptr<const std::string> text) {
  own_.reset();
  bytes_ = text ? std::move(text) : std::make_shared<const std::string>();
  indexAll();
}

void TextModel::assign(std::string&& text) {
  own_ = std::make_shared<std::string>(std::move(text));
  bytes_ = own_;
  indexAll();
}

void TextModel::indexAll() {
  line_starts_.assign(1, 0);
  indexFrom(0);
  longest_stale_ = true;
}

void TextModel::append(const char* p, size_t n) {
  const size_t old = bytes_->size();
  const size_t firstLine = line_starts_.size() - 1;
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
  noteLengths(firstLine, line_starts_.size() - 1);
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
  offset = std::min(offset, bytes_->size());
  removed = std::min(removed, bytes_->size() - offset);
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
  return line + 1 < line_starts_.size() ? line_starts_[line + 1] - 1 : bytes_->size();
}

size_t TextModel::lineOf(size_t offset) const {
  auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  return static_cast<size_t>(it - line_starts_.begin()) - 1;
}
