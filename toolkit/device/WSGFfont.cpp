#include "WSGFfont.h"

#include <QFontDatabase>
#include <QStringList>
#include <cstdlib>
#include <map>
#include <string>

#include "fonts_qt.h"

namespace {

// The toolkit's own fonts 0 to 8 (heights in pixels), before any table.
const char* const kDefaultFonts[] = {
    "12,0,0,0,400,0,0,0,128,3,2,1,50,Noto Sans CJK JP",
    "14,0,0,0,400,0,0,0,128,3,2,1,49,Noto Sans Mono CJK JP",
    "16,0,0,0,400,0,0,0,128,3,2,1,49,Noto Sans Mono CJK JP",
    "18,0,0,0,400,0,0,0,128,3,2,1,49,Noto Sans Mono CJK JP",
    "20,0,0,0,400,0,0,0,128,3,2,1,49,Noto Sans Mono CJK JP",
    "24,0,0,0,400,0,0,0,128,3,2,1,49,Noto Sans Mono CJK JP",
    "28,0,0,0,400,0,0,0,128,3,2,1,49,Noto Sans Mono CJK JP",
    "32,0,0,0,400,0,0,0,128,3,2,1,49,Noto Sans Mono CJK JP",
    "14,0,0,0,700,0,0,0,128,3,2,1,50,Noto Sans CJK JP",
};

std::map<int, std::string>& fontTable() {
  static auto* table = new std::map<int, std::string>;
  return *table;
}

std::map<int, std::string>& cursorTable() {
  static auto* table = new std::map<int, std::string>{{0, "IDC_ARROW"}};
  return *table;
}

// Picks an installed family for a face: the face itself, else a Japanese
// family of the same pitch.
QString matchFamily(const QString& face, bool fixedPitch) {
  const QStringList families = QFontDatabase::families();
  if (families.contains(face)) return face;
  const QStringList candidates = fixedPitch
                                     ? QStringList{"Noto Sans Mono CJK JP", "IPAGothic", "VL Gothic", "Noto Sans CJK JP"}
                                     : QStringList{"Noto Sans CJK JP", "IPAPGothic", "VL PGothic", "Noto Sans Mono CJK JP"};
  for (const QString& f : candidates)
    if (families.contains(f)) return f;
  return QFontDatabase::systemFont(fixedPitch ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont).family();
}

}  // namespace

// Fonts already matched, by number; a new table clears them.
static std::map<int, QFont>& fontCache() {
  static auto* cache = new std::map<int, QFont>;
  return *cache;
}

long WSGFloadFontData(const char* const* lines) {
  if (!lines) return 0;
  long n = 0;
  for (; lines[n]; ++n) fontTable()[static_cast<int>(n)] = lines[n];
  fontCache().clear();
  return n;
}

const char* WSGFfontDescription(int n) {
  auto it = fontTable().find(n);
  if (it != fontTable().end()) return it->second.c_str();
  if (n >= 0 && n < static_cast<int>(sizeof kDefaultFonts / sizeof *kDefaultFonts)) return kDefaultFonts[n];
  return kDefaultFonts[0];
}

QFont WSQfont(int n) {
  auto cached = fontCache().find(n);
  if (cached != fontCache().end()) return cached->second;
  // Thirteen numbers, then the face, which may hold blanks and commas.
  const char* p = WSGFfontDescription(n);
  long fields[13] = {};
  for (int i = 0; i < 13 && *p; ++i) {
    char* end = nullptr;
    fields[i] = std::strtol(p, &end, 10);
    p = end;
    if (*p == ',') ++p;
  }
  const QString face = QString::fromUtf8(p).trimmed();
  const long height = fields[0] ? std::labs(fields[0]) : 12;
  const bool fixedPitch = (fields[12] & 3) == 1;
  QFont font(matchFamily(face, fixedPitch));
  font.setPixelSize(static_cast<int>(height));
  font.setWeight(fields[4] >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(fields[5] != 0);
  font.setUnderline(fields[6] != 0);
  font.setStrikeOut(fields[7] != 0);
  font.setFixedPitch(fixedPitch);
  fontCache()[n] = font;
  return font;
}

long WSGFloadMouseCursorData(const char* const* lines) {
  if (!lines) return 0;
  long n = 0;
  for (; lines[n]; ++n) {
    char* end = nullptr;
    const long number = std::strtol(lines[n], &end, 10);
    if (end == lines[n]) continue;
    while (*end == ' ' || *end == '\t') ++end;
    cursorTable()[static_cast<int>(number)] = end;
  }
  return n;
}

const char* WSGFmouseCursorName(int n) {
  auto it = cursorTable().find(n);
  return it == cursorTable().end() ? nullptr : it->second.c_str();
}
