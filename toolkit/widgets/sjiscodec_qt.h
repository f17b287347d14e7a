// Shift_JIS text as QString: the codec of sjiscodec.h for the widgets.
#pragma once

#include <QString>
#include <QStringView>

#include <string>

#include "sjiscodec.h"

namespace sjis {

// Decodes len bytes to UTF-16, one unit per character. Never fails.
QString decode(const char* bytes, size_t len);

// Appends text in cp932 to out. Returns false, appending nothing, if any unit is not encodable.
inline bool encode(QStringView text, std::string& out) {
  return encode(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()), out);
}
inline bool encodable(QChar c) { return encodable(static_cast<char16_t>(c.unicode())); }

// Where a text whose bytes are p[0, len) and whose decoding is `before` becomes `now`: the
// bytes [from, to) are to be replaced by the characters `inserted`; the characters at both ends
// that did not change keep their exact bytes. from == to and an empty `inserted` when nothing
// changed.
struct Change {
  size_t from, to;
  QStringView inserted;
};
Change changedPart(const char* p, size_t len, QStringView before, QStringView now);

// The bytes of `now`, the new decoding of a text whose bytes are p[0, len) and whose decoding is
// `before`: the characters that did not change keep their exact bytes, the rest are encoded.
// False, with out untouched, when a new character cannot be encoded.
bool encodeKeeping(const char* p, size_t len, QStringView before, QStringView now, std::string* out);

// What an edit that turned `before` into `now` put in between the ends that stayed.
QStringView insertedPart(QStringView before, QStringView now);

// The characters of text coming from outside (typed, pasted, dropped) that a text cannot take:
// what Shift_JIS cannot hold (emoji, Hangul, line and paragraph separators, NUL) and the
// placeholders, which stand only for bytes already in a text. Each listed once, in order of
// appearance, whole (a surrogate pair stays a pair). Empty when all of text can go in.
QString refusedIn(QStringView text);

}  // namespace sjis
