#include "WSGFfont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>
#include <cstdlib>
#include <map>
#include <string>

#include "fonts_qt.h"

namespace {

// The toolkit's own fonts 0 to 8 (heights in pixels), before any table.
const char* const kDefaultFonts[] = {
    "12,0,0,0,400,0,0,0,128,3,2,1,50,IPAPGothic", "14,0,0,0,400,0,0,0,128,3,2,1,49,IPAGothic",
    "16,0,0,0,400,0,0,0,128,3,2,1,49,IPAGothic",  "18,0,0,0,400,0,0,0,128,3,2,1,49,IPAGothic",
    "20,0,0,0,400,0,0,0,128,3,2,1,49,IPAGothic",  "24,0,0,0,400,0,0,0,128,3,2,1,49,IPAGothic",
    "28,0,0,0,400,0,0,0,128,3,2,1,49,IPAGothic",  "32,0,0,0,400,0,0,0,128,3,2,1,49,IPAGothic",
    "14,0,0,0,700,0,0,0,128,3,2,1,50,IPAPGothic",
};

std::map<int, std::string>& fontTable() {
  static auto* table = new std::map<int, std::string>;
  return *table;
}

std::map<int, std::string>& cursorTable() {
  static auto* table = new std::map<int, std::string>{{0, "IDC_ARROW"}};
  return *table;
}

// The faces made to stand in for the Windows ones, with the same metrics and
// a line as high as the em, so that a height in the table is the line's.
const struct {
  const char* windowsFace;
  const char* standIn;
} kStandIns[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},    {"MS Gothic", "IPAGothic"},
};

// The families to draw a face with, best first: the face itself when it is
// installed, else its stand-in, else a Japanese family of the same pitch;
// then Noto CJK for the characters the first one lacks.
QStringList matchFamilies(const QString& face, bool fixedPitch) {
  const QStringList installed = QFontDatabase::families();
  QStringList wanted{face};
  for (const auto& s : kStandIns)
    if (face == QString::fromUtf8(s.windowsFace)) wanted << QString::fromLatin1(s.standIn);
  wanted << (fixedPitch ? QStringList{"IPAGothic", "Noto Sans Mono CJK JP", "IPAPGothic", "Noto Sans CJK JP"}
                        : QStringList{"IPAPGothic", "Noto Sans CJK JP", "IPAGothic", "Noto Sans Mono CJK JP"});
  QStringList families;
  for (const QString& f : wanted)
    if (installed.contains(f)) {
      families << f;
      break;
    }
  const QString fallback = fixedPitch ? QStringLiteral("Noto Sans Mono CJK JP") : QStringLiteral("Noto Sans CJK JP");
  if (installed.contains(fallback) && !families.contains(fallback)) families << fallback;
  if (families.isEmpty())
    families << QFontDatabase::systemFont(fixedPitch ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont).family();
  return families;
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
  WSQapplyApplicationFont();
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
  QFont font;
  font.setFamilies(matchFamilies(face, fixedPitch));
  font.setPixelSize(static_cast<int>(height));
  font.setWeight(fields[4] >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(fields[5] != 0);
  font.setUnderline(fields[6] != 0);
  font.setStrikeOut(fields[7] != 0);
  font.setFixedPitch(fixedPitch);
  fontCache()[n] = font;
  return font;
}

void WSQapplyApplicationFont() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setFont(WSQfont(0));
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
