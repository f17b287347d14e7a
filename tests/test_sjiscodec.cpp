// Shift_JIS (cp932) codec: bytes -> UTF-16 -> bytes without loss.

#include "sjiscodec_qt.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (unsigned char b : bytes) {
    if (!s.empty()) s += ' ';
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

std::string hexUnits(const QString& text) {
  std::string s;
  char buf[8];
  for (QChar c : text) {
    std::snprintf(buf, sizeof buf, "%s%04X", s.empty() ? "" : " ", unsigned(c.unicode()));
    s += buf;
  }
  return s;
}

QString units(std::initializer_list<char16_t> list) {
  QString s;
  for (char16_t u : list) s.append(QChar(u));
  return s;
}

QString decode(const std::string& bytes) { return sjis::decode(bytes.data(), bytes.size()); }

// encode() result, or "<refused>".
std::string encode(const QString& text) {
  std::string out;
  return sjis::encode(text, out) ? out : std::string("<refused>");
}

struct RoundTripCase {
  const char* name;
  std::string bytes;
  QString text;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class SjisRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SjisRoundTrip, DecodesToOneUnitPerCharacterAndEncodesBack) {
  const RoundTripCase& c = GetParam();
  const QString text = decode(c.bytes);
  EXPECT_EQ(hexUnits(text), hexUnits(c.text));
  EXPECT_EQ(hex(encode(text)), hex(c.bytes));
  EXPECT_EQ(sjis::charCount(c.bytes.data(), c.bytes.size()), size_t(c.text.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SjisRoundTrip,
    ::testing::Values(
        RoundTripCase{"Ascii", "Tab\there, yen \\ tilde ~\n", QStringLiteral("Tab\there, yen \\ tilde ~\n")},
        RoundTripCase{"Katakana", "\x83\x41\x83\x42\x83\x58", units({0x30A2, 0x30A3, 0x30B9})},
        RoundTripCase{"KanjiAndAscii", "a\x93\xfa\x96\x7b" "b", units({'a', 0x65E5, 0x672C, 'b'})},
        RoundTripCase{"TrailByte80", "\x83\x80", units({0x30E0})},
        RoundTripCase{"WaveDashAndBackslash", "\x81\x60\x81\x5f", units({0xFF5E, 0xFF3C})},
        RoundTripCase{"HalfWidthKatakana", "\xa1\xb1\xdf", units({0xFF61, 0xFF71, 0xFF9F})},
        RoundTripCase{"NecRow13", "\x87\x40\x87\x54", units({0x2460, 0x2160})},
        RoundTripCase{"UserDefinedArea", std::string("\xf0\x40\xf9\xfc"), units({0xE000, 0xE757})},
        RoundTripCase{"LoneLeadAtEnd", "A\x81", units({'A', 0xF781})},
        RoundTripCase{"LeadThenLf", "\x83\nx", units({0xF783, '\n', 'x'})},
        RoundTripCase{"LeadThen7F", "\x81\x7f", units({0xF781, 0xF77F})},
        RoundTripCase{"LeadThenSpace", "\x81 ", units({0xF781, ' '})},
        RoundTripCase{"UndefinedPairThenCharacter", "\x85\x83\x41", units({0xF785, 0x30A2})},
        RoundTripCase{"UndefinedPairThenAscii", "\x85\x40", units({0xF785, '@'})},
        RoundTripCase{"NotCharacterBytes", "\x80\xa0\xfd\xfe\xff", units({0xF780, 0xF7A0, 0xF7FD, 0xF7FE, 0xF7FF})},
        RoundTripCase{"CrLf", "a\r\nb", units({'a', 0xF70D, '\n', 'b'})},
        RoundTripCase{"ControlBytes", std::string("\x01\x0b\x1b\x1f\x7f", 5),
                      units({0xF701, 0xF70B, 0xF71B, 0xF71F, 0xF77F})},
        RoundTripCase{"Empty", "", QString()}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(SjisCodec, NulPlaceholderIsNotEncodable) {
  // A text is NUL-terminated: a pasted U+F700 must not become a NUL byte.
  EXPECT_EQ(decode(std::string(1, '\0')), units({0xF700}));
  EXPECT_FALSE(sjis::encodable(QChar(0xF700)));
}

TEST(SjisCodec, EverySingleByteIsOneCharacterAndComesBack) {
  for (unsigned b = 1; b < 256; ++b) {
    const std::string bytes(1, char(b));
    const QString text = decode(bytes);
    ASSERT_EQ(text.size(), 1) << "byte " << hex(bytes);
    EXPECT_EQ(encode(text), bytes) << "byte " << hex(bytes);
  }
}

// Over every two-byte sequence: a second round trip changes nothing, and bytes only change
// where one character decoded from two bytes has another code.
TEST(SjisCodec, EveryBytePairSurvivesARoundTrip) {
  // A NUL byte never stands in a text.
  for (unsigned a = 1; a < 256; ++a) {
    for (unsigned b = 1; b < 256; ++b) {
      const std::string bytes{char(a), char(b)};
      const QString text = decode(bytes);
      const std::string back = encode(text);
      ASSERT_EQ(decode(back), text) << hex(bytes);
      if (back != bytes) {
        EXPECT_EQ(text.size(), 1) << hex(bytes) << " -> " << hex(back);
      }
    }
  }
}

struct DoubleCodedCase {
  std::string bytes;
  char16_t unit;
  std::string windows;  // the code WideCharToMultiByte writes
};

TEST(SjisCodec, DoubleCodedCharactersEncodeAsWindowsDoes) {
  const DoubleCodedCase cases[] = {
      {"\xfa\x4a", 0x2160, "\x87\x54"},  // IBM extension -> NEC row 13
      {"\xee\xef", 0x2170, "\xfa\x40"},  // NEC-selected -> IBM extension
      {"\x87\x90", 0x2252, "\x81\xe0"},  // NEC row 13 -> JIS X 0208
      {"\x87\x9a", 0x2235, "\x81\xe6"},
      {"\xfa\x5b", 0x2235, "\x81\xe6"},
      {"\xee\xf9", 0xFFE2, "\x81\xca"},
      {"\xfa\x54", 0xFFE2, "\x81\xca"},
      {"\xed\x40", 0x7E8A, "\xfa\x5c"},
  };
  for (const DoubleCodedCase& c : cases) {
    const QString text = decode(c.bytes);
    EXPECT_EQ(hexUnits(text), hexUnits(units({c.unit}))) << hex(c.bytes);
    EXPECT_EQ(hex(encode(text)), hex(c.windows)) << hex(c.bytes);
    EXPECT_EQ(hex(encode(units({c.unit}))), hex(c.windows));
  }
}

// glibc's CP932 reverse direction already follows Windows; every character cp932 defines
// must encode to the code iconv chooses for it.
TEST(SjisCodec, EncodingAgreesWithIconvForEveryCharacter) {
  iconv_t toCp932 = iconv_open("CP932", "UTF-16LE");
  ASSERT_NE(toCp932, iconv_t(-1));
  int checked = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      const QString text = decode(std::string{char(lead), char(trail)});
      if (text.size() != 1) continue;  // not a character
      const char16_t u = text.at(0).unicode();
      char in[2] = {char(u & 0xFF), char(u >> 8)};
      char outBuf[8];
      char* inPtr = in;
      char* outPtr = outBuf;
      size_t inLeft = 2, outLeft = sizeof outBuf;
      iconv(toCp932, nullptr, nullptr, nullptr, nullptr);
      ASSERT_NE(iconv(toCp932, &inPtr, &inLeft, &outPtr, &outLeft), size_t(-1));
      const std::string expected(outBuf, sizeof outBuf - outLeft);
      EXPECT_EQ(hex(encode(text)), hex(expected)) << "U+" << hexUnits(text);
      ++checked;
    }
  }
  iconv_close(toCp932);
  EXPECT_GT(checked, 9000);  // the whole double-byte table was loaded
}

TEST(SjisCodec, UnencodableTextIsRefusedAndNothingAppended) {
  const QString refused[] = {
      QString::fromUtf8("a\xf0\x9f\x98\x80" "b"),  // emoji, a surrogate pair
      QString::fromUtf8("\xed\x95\x9c"),           // Hangul
      units({0x301C}),                             // wave dash: cp932 has U+FF5E instead
      units({0x00A5}),                             // yen sign: no best fit to 0x5C
      units({0x00A2}), units({0x2014}), units({0x2212}),
      units({'x', 0x0000}),
      units({0xD83D}),  // lone surrogate
      units({0x2028}),
  };
  for (const QString& text : refused) {
    std::string out = "kept";
    EXPECT_FALSE(sjis::encode(text, out)) << hexUnits(text);
    EXPECT_EQ(out, "kept") << hexUnits(text);
    bool anyUnencodable = false;
    for (QChar c : text) anyUnencodable |= !sjis::encodable(c);
    EXPECT_TRUE(anyUnencodable) << hexUnits(text);
  }
}

TEST(SjisCodec, EncodeAppends) {
  std::string out = "xy";
  ASSERT_TRUE(sjis::encode(units({0x30A2, 'z'}), out));
  EXPECT_EQ(out, "xy\x83\x41z");
}

TEST(SjisCodec, RefusedInNamesEachCharacterATextCannotTakeOnceAndWhole) {
  // An emoji (a surrogate pair) twice, Hangul, a line separator, the placeholder of byte 0x0A.
  const QString text = QString::fromUtf8("a\xf0\x9f\x98\x80" "b\xed\x95\x9c" "\xf0\x9f\x98\x80") +
                       units({0x2028, 0xF70A, 'c'});
  EXPECT_EQ(sjis::refusedIn(text), QString::fromUtf8("\xf0\x9f\x98\x80\xed\x95\x9c") + units({0x2028, 0xF70A}));
  EXPECT_EQ(sjis::refusedIn(units({0x30A2, 'b', 0xFF61, 0x2160, '\t', '\n'})), QString());
  EXPECT_EQ(sjis::refusedIn(units({0xD83D})), units({0xD83D}));  // half a pair
}

// Mixed text with plain runs of every length, so that the block paths start and stop at
// every offset.
std::string mixedText() {
  const std::string pieces[] = {"\x83\x41", "\x93\xfa", "\xb1", "\x81", "\x85\x40", "\r\n",
                                "\x80", "\xfa\x4a", "\x01", "\x83\n", "\xef\x40"};
  std::string s;
  for (int run = 0; run < 40; ++run) {
    for (const std::string& p : pieces) {
      s.append(size_t(run), char('a' + run % 26));
      s += p;
    }
  }
  s += "\x83";  // ends on a lone lead byte
  return s;
}

TEST(SjisCodec, CharacterWalkAgreesWithDecode) {
  const std::string s = mixedText();
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());

  // Walk one character at a time with charLength; each character decodes to its unit.
  std::vector<size_t> offsets;
  QString expected;
  for (size_t i = 0; i < s.size();) {
    offsets.push_back(i);
    const int n = sjis::charLength(p + i, s.size() - i);
    ASSERT_TRUE(n == 1 || n == 2) << "at " << i;
    const QString one = sjis::decode(s.data() + i, size_t(n));
    ASSERT_EQ(one.size(), 1) << "at " << i;
    expected += one;
    i += size_t(n);
  }
  offsets.push_back(s.size());

  const QString text = decode(s);
  ASSERT_EQ(text, expected);
  EXPECT_EQ(sjis::charCount(s.data(), s.size()), size_t(text.size()));
  for (size_t k = 0; k < offsets.size(); ++k) {
    ASSERT_EQ(sjis::advance(s.data(), s.size(), k), offsets[k]) << "k " << k;
    ASSERT_EQ(sjis::charCount(s.data(), offsets[k]), k) << "k " << k;
  }
  EXPECT_EQ(sjis::advance(s.data(), s.size(), offsets.size() + 5), s.size());
}

TEST(SjisCodec, LongMixedTextComesBackWhereNothingIsDoubleCoded) {
  std::string s = mixedText();
  std::string windows = s;
  for (size_t i = windows.find("\xfa\x4a"); i != std::string::npos; i = windows.find("\xfa\x4a", i))
    windows.replace(i, 2, "\x87\x54");
  EXPECT_EQ(encode(decode(s)), windows);
}

TEST(SjisCodec, CharLengthAtTheEdges) {
  const unsigned char lead[] = {0x83, 0x41};
  EXPECT_EQ(sjis::charLength(lead, 0), 0);
  EXPECT_EQ(sjis::charLength(lead, 1), 1);  // the trail byte is not there
  EXPECT_EQ(sjis::charLength(lead, 2), 2);
  const unsigned char undefinedPair[] = {0x85, 0x40};
  EXPECT_EQ(sjis::charLength(undefinedPair, 2), 1);
}

}  // namespace

TEST(SjisCodec, ChangedPartKeepsTheBytesOfUnchangedEnds) {
  // 0xFA 0x4A would encode back as 0x87 0x54: only the changed middle may be re-encoded.
  const std::string bytes = "\xFA\x4A" "ab" "\xFA\x4A";
  const QString before = decode(bytes);
  struct Case {
    QString now;
    size_t from, to;
    QString inserted;
  } cases[] = {
      {before, 6, 6, QString()},                                    // nothing changed
      {QString(before).insert(2, QLatin1Char('x')), 3, 3, "x"},     // typed after "a"
      {QString(before).remove(2, 1), 3, 4, QString()},              // "b" deleted
      {QString(before).replace(2, 2, QStringLiteral("ZZ")), 3, 6, "ZZ"},  // "b" and the last one
  };
  for (const Case& c : cases) {
    const sjis::Change change = sjis::changedPart(bytes.data(), bytes.size(), before, c.now);
    EXPECT_EQ(change.from, c.from);
    EXPECT_EQ(change.to, c.to);
    EXPECT_EQ(change.inserted.toString(), c.inserted);
  }
}
