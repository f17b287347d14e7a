// The editor's document: its bytes, shared with readers (a read is O(1)),
// and the start offset of every line. Lines are split by LF.
//
// A key costs the move of the bytes after it and no pass over the lines: the
// starts after the last edit hold its shift pending, so an edit shifts only
// the starts between the last edit and this one; and the starts sit in one
// array with a gap where lines last came or went, so a line break typed next
// to it moves no starts. The longest line is kept exact from a count of lines
// per length.
//
// Every change (assign, append, splice) either completes or, when memory runs
// out (std::bad_alloc from the text's copy or growth, the index's growth or the
// count of lengths), leaves the text, the line index and the longest line
// exactly as they were and lets the std::bad_alloc through. reserve is a hint
// and swallows its own failure.
#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TextModel {
 public:
  TextModel();

  // The whole text, as a read-only share: the model copies its buffer before
  // the next change while a reader still holds it.
  std::shared_ptr<const std::string> bytes() const { return own_; }
  const std::string& text() const { return *own_; }
  size_t size() const { return own_->size(); }

  // Takes the bytes as the model's own buffer.
  void assign(std::string&& text);
  // Takes the buffer as the model's own: a change writes it in place once
  // no one else holds it, and copies it before while someone does.
  void assign(std::shared_ptr<std::string> text);
  void append(const char* p, size_t n);
  // Makes room for a text of `total` bytes that appends will bring, in one
  // allocation, and lets the line index grow in proportion. A hint: on too
  // little memory nothing changes.
  void reserve(size_t total);
  // Replaces bytes [offset, offset + removed) by added.
  void splice(size_t offset, size_t removed, const char* added, size_t addedLen);

  size_t lineCount() const { return ix_.count; }
  size_t lineStart(size_t line) const {
    const size_t start = ix_.starts[line < ix_.gap ? line : line + ix_.cap - ix_.count];
    return line < ix_.from ? start : start + ix_.shift;
  }
  // Offset of the end of the line (its LF, or the end of the text).
  size_t lineEnd(size_t line) const;
  // The line holding byte offset.
  size_t lineOf(size_t offset) const;
  // Bytes in the longest line, LF not counted.
  size_t longestLine() const { return ix_.longest; }
  // Room for line starts (in starts), for measures of memory.
  size_t indexCapacity() const { return ix_.cap; }

 private:
  // Lines shorter than this are counted in an array, longer ones in a map.
  static constexpr size_t kShortLine = 1024;

  struct Index {
    // Starts of lines [0, gap) at [0, gap), those of lines [gap, count) at
    // [gap + cap - count, cap); those of lines [from, count) short of `shift`
    // (mod 2^64).
    std::unique_ptr<size_t[]> starts;
    size_t cap = 0, count = 0, gap = 0, from = 0, shift = 0;
    std::vector<size_t> shortCounts;          // lines per length, below kShortLine
    std::map<size_t, size_t> longCounts;      // lines per length, the rest; no zero counts
    size_t longest = 0;
  };

  std::string& writable();
  // Adds the lines that start after offset; `counted` tells how many lines,
  // from the one holding offset, have their new length counted so far.
  void indexFrom(size_t offset, size_t& counted);
  void growIndex(size_t indexedTo);  // room for more line starts while appending
  void resizeIndex(size_t cap);
  void moveGap(size_t line) noexcept;
  void moveShift(size_t line) noexcept;
  void addToStarts(size_t from, size_t to, size_t delta) noexcept;
  void indexAll(const std::string& before);
  void countLength(size_t length, size_t lines);
  void uncountLength(size_t length, size_t lines) noexcept;
  // Takes back the counts of lines [from, from + n) of the present text.
  void uncountLines(size_t from, size_t n) noexcept;

  std::shared_ptr<std::string> own_;  // the text; shared with readers, copied before a change while they hold it
  Index ix_;
  size_t expected_ = 0;  // the size reserve() was told, until the next assign
};
