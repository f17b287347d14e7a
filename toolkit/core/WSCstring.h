// A toolkit string: bytes in the application's default encoding (Shift_JIS here).
#pragma once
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
