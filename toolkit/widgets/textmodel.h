// The editor's document: its bytes, shared with readers (a read is O(1)),
// and the start offset of every line. Lines are split by LF.
#pragma once
#include <cstddef>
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

  size_t lineCount() const { return line_starts_.size(); }
  size_t lineStart(size_t line) const { return line_starts_[line]; }
  // Offset of the end of the line (its LF, or the end of the text).
  size_t lineEnd(size_t line) const;
  // The line holding byte offset.
  size_t lineOf(size_t offset) const;
  // Bytes in the longest line, LF not counted.
  size_t longestLine() const;

 private:
  std::string& writable();
  void indexFrom(size_t offset);  // add the lines that start after offset
  void growIndex(size_t indexedTo);  // room for more line starts
  void indexAll();

  std::shared_ptr<std::string> own_;  // the text; shared with readers, copied before a change while they hold it
  void noteLengths(size_t firstLine, size_t lastLine);  // the longest line may have grown

  std::vector<size_t> line_starts_;
  size_t expected_ = 0;  // the size reserve() was told, until the next assign
  mutable size_t longest_ = 0;
  mutable bool longest_stale_ = false;  // a line shrank: count again when asked
};
