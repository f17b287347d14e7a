#include "WSCstring.h"
#include "sjiscodec.h"

// The default encoding is Shift_JIS and every text is held in it, so no
// conversion happens here: the encoding argument only names what the bytes are.
WSCstring::WSCstring() = default;
WSCstring::WSCstring(const char* text, long) : bytes_(text ? text : "") {}
WSCstring::WSCstring(const WSCvariant& value, long) : bytes_(value.getString(), value.getLength()) {}

WSCstring& WSCstring::operator=(const char* text) {
  bytes_ = text ? text : "";
  return *this;
}
WSCstring& WSCstring::operator=(const WSCvariant& value) {
  bytes_.assign(value.getString(), value.getLength());
  return *this;
}

void WSCstring::addString(const WSCstring& other) { bytes_ += other.bytes_; }
void WSCstring::addString(const char* text) {
  if (text) bytes_ += text;
}

WSCstring::operator char*() const { return const_cast<char*>(bytes_.c_str()); }
WSCstring::operator WSCvariant() const { return getVariant(); }
WSCvariant WSCstring::getVariant() const { return WSCvariant(bytes_); }

size_t WSGFwholeCharacters(const char* text, size_t len) { return text ? sjis::wholeLength(text, len) : 0; }
