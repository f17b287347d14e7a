// A toolkit string: bytes in the application's default encoding (Shift_JIS here).
#pragma once
#include <cstddef>
#include <string>

#include "WSCvariant.h"

class WSCstring {
 public:
  WSCstring();
  WSCstring(const char* text, long encoding = -2);
  WSCstring(const WSCvariant& value, long encoding = -2);
  WSCstring(const WSCstring&) = default;
  WSCstring& operator=(const WSCstring&) = default;
  WSCstring& operator=(const char* text);
  WSCstring& operator=(const WSCvariant& value);

  void addString(const WSCstring& other);
  void addString(const char* text);

  operator char*() const;
  const char* getString() const { return bytes_.c_str(); }
  operator WSCvariant() const;
  WSCvariant getVariant() const;

 private:
  std::string bytes_;
};

// Of len bytes of text in the default encoding that begin on a character
// boundary, how many end on one that no byte coming after can move: a last
// lead byte may yet pair with the byte that follows it.
size_t WSGFwholeCharacters(const char* text, size_t len);
