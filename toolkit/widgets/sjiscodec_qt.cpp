/*
 * Qt-facing wrappers over the Shift_JIS codec. They view QString data as char16_t for decodeInto,
 * changedChars, commonEnds, encode and encodable, so an edit can be re-encoded by changing only
 * the bytes it touched.
 */
#include "sjiscodec_qt.h"

namespace sjis {

QString decode(const char* bytes, size_t len) {
  if (len == 0) return QString();
  // Cut afterwards to the count that decodeInto reports.
  QString result(qsizetype(len), Qt::Uninitialized);  // never more characters than bytes
  result.resize(qsizetype(decodeInto(bytes, len, reinterpret_cast<char16_t*>(result.data()))));
  return result;
}

Change changedPart(const char* p, size_t len, QStringView before, QStringView now) {
  const CharChange c = changedChars(p, len, reinterpret_cast<const char16_t*>(before.utf16()),
                                    size_t(before.size()), reinterpret_cast<const char16_t*>(now.utf16()),
                                    size_t(now.size()));
  return Change{c.from, c.to, now.mid(qsizetype(c.insertedFrom), qsizetype(c.insertedTo - c.insertedFrom))};
}

bool encodeKeeping(const char* p, size_t len, QStringView before, QStringView now, std::string* out) {
  const Change change = changedPart(p, len, before, now);
  std::string middle;
  if (!encode(change.inserted, middle)) return false;
  // Joins the bytes before from, the newly encoded middle, and the bytes from to onwards. A failed
  // encode leaves out untouched.
  out->assign(p, change.from).append(middle).append(p + change.to, len - change.to);
  return true;
}

QStringView insertedPart(QStringView before, QStringView now) {
  size_t head = 0, tail = 0;
  commonEnds(reinterpret_cast<const char16_t*>(before.utf16()), size_t(before.size()),
             reinterpret_cast<const char16_t*>(now.utf16()), size_t(now.size()), &head, &tail);
  // Drops the prefix and suffix that before and now share.
  return now.mid(qsizetype(head), now.size() - qsizetype(head + tail));
}

QString refusedIn(QStringView text) {
  QString refused;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    qsizetype n = 1;
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) n = 2;
    // A single encodable unit that is not a placeholder passes. A surrogate pair is always
    // refused, and each refused character is listed once, however often it occurs.
    if (n == 1 && encodable(u) && !isPlaceholder(u)) continue;
    const QStringView c = text.mid(i, n);
    if (!refused.contains(c)) refused.append(c);
    i += n - 1;
  }
  return refused;
}

}  // namespace sjis
