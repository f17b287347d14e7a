// A property value: text (bytes, shared, never copied on copy) or an integer.
#pragma once
#include <memory>
#include <string>

class WSCvariant {
 public:
  WSCvariant();
  WSCvariant(const char* text);
  WSCvariant(const std::string& text);
  WSCvariant(std::string&& text);
  WSCvariant(std::shared_ptr<const std::string> text);
  WSCvariant(char v);
  WSCvariant(unsigned char v);
  WSCvariant(short v);
  WSCvariant(unsigned short v);
  WSCvariant(int v);
  WSCvariant(unsigned int v);
  WSCvariant(long v);
  WSCvariant(unsigned long v);

  // The text form; an integer reads as its decimal text. Valid while this variant lives.
  operator char*() const;
  const char* getString() const;
  size_t getLength() const;  // bytes of the text form
  long getLong() const;      // a text reads as its leading decimal number, else 0
  bool isString() const { return is_text_; }

  // The shared bytes of a text value (the decimal text of an integer).
  std::shared_ptr<const std::string> sharedText() const;
  // The same bytes as a writable buffer, when this variant made it (from a
  // string or a C string), else null. Every holder counts in its use_count:
  // write it only while that shows no other holder.
  std::shared_ptr<std::string> textBuffer() const { return buffer_; }

 private:
  struct Made {};
  WSCvariant(Made, std::shared_ptr<std::string> buffer);  // null: the empty text
  const std::string& textForm() const;  // made once for an integer

  bool is_text_ = false;
  long number_ = 0;
  mutable std::shared_ptr<const std::string> text_;
  std::shared_ptr<std::string> buffer_;  // text_'s buffer, made here, or null
};
