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

 private:
  const std::string& textForm() const;  // made once for an integer

  bool is_text_ = false;
  long number_ = 0;
  mutable std::shared_ptr<const std::string> text_;
};
