// The editor's byte model: line index after appends and splices, and
// copy-on-write sharing with readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "textmodel.h"

namespace {

std::vector<size_t> starts(const TextModel& m) {
  std::vector<size_t> s;
  for (size_t i = 0; i < m.lineCount(); ++i) s.push_back(m.lineStart(i));
  return s;
}

// The line starts a text really has.
std::vector<size_t> expectedStarts(const std::string& text) {
  std::vector<size_t> s{0};
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') s.push_back(i + 1);
  return s;
}

struct SpliceCase {
  const char* name;
  const char* before;
  size_t offset, removed;
  const char* added;
};
void PrintTo(const SpliceCase& c, std::ostream* os) { *os << c.name; }

class TextModelSplice : public ::testing::TestWithParam<SpliceCase> {};

TEST_P(TextModelSplice, KeepsBytesAndLineStartsExact) {
  const SpliceCase& c = GetParam();
  TextModel m;
  m.assign(std::string(c.before));
  m.splice(c.offset, c.removed, c.added, std::strlen(c.added));
  std::string want = c.before;
  want.replace(c.offset, c.removed, c.added);
  EXPECT_EQ(m.text(), want);
  EXPECT_EQ(starts(m), expectedStarts(want));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextModelSplice,
    ::testing::Values(SpliceCase{"TypeInLine", "ab\ncd\nef", 4, 0, "X"},
                      SpliceCase{"JoinLines", "ab\ncd\nef", 2, 1, ""},
                      SpliceCase{"SplitLine", "abcd\nef", 2, 0, "\n"},
                      SpliceCase{"ReplaceAcrossLines", "a\nb\nc\nd", 1, 4, "\nX\nY\nZ\n"},
                      SpliceCase{"DeleteAll", "a\nb\n", 0, 4, ""},
                      SpliceCase{"AppendAtEnd", "a\n", 2, 0, "b\nc"},
                      SpliceCase{"InsertAtStart", "x\ny", 0, 0, "\n\n"},
                      SpliceCase{"DoubleByteKeptAround", "\x83\x41\n\xfa\x4a", 2, 1, "Q"}),
    [](const ::testing::TestParamInfo<SpliceCase>& info) { return std::string(info.param.name); });

// The longest line, asked before an edit (so it is known) and after it, against a count of the
// text's lines.
size_t longestOf(const std::string& text) {
  size_t longest = 0, start = 0;
  for (size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == '\n') {
      longest = std::max(longest, i - start);
      start = i + 1;
    }
  return longest;
}

class TextModelLongest : public ::testing::TestWithParam<SpliceCase> {};

TEST_P(TextModelLongest, FollowsEveryEdit) {
  const SpliceCase& c = GetParam();
  TextModel m;
  m.assign(std::string(c.before));
  ASSERT_EQ(m.longestLine(), longestOf(c.before));
  m.splice(c.offset, c.removed, c.added, std::strlen(c.added));
  EXPECT_EQ(m.longestLine(), longestOf(m.text()));
  // Appended to, the last line may become the longest.
  m.append("\nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 33);
  EXPECT_EQ(m.longestLine(), longestOf(m.text()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextModelLongest,
    ::testing::Values(SpliceCase{"AShortLineGrowsPastIt", "abcdef\nab\nabc", 9, 0, "XXXXXXX"},
                      SpliceCase{"TheLongestGrows", "abcdef\nab", 3, 0, "XY"},
                      SpliceCase{"TheLongestShrinks", "ab\nabcdef\nabc", 4, 3, ""},
                      SpliceCase{"TheLongestShrinksByAReplace", "ab\nabcdef\nabc", 4, 3, "Z"},
                      SpliceCase{"TheLongestIsRemoved", "ab\nabcdef\nabc", 2, 7, ""},
                      SpliceCase{"TheLongestIsSplit", "ab\nabcdef\nabc", 6, 0, "\n"},
                      SpliceCase{"TwoLinesJoinIntoTheLongest", "abcd\nabc\nab", 4, 1, ""},
                      SpliceCase{"ALongLineComesInWithItsBreaks", "ab\ncd", 1, 0, "\n0123456789\n"},
                      SpliceCase{"ALongLineComesInBesideAShortOne", "abcdefgh\nab\ncd", 10, 0, "\n0123456789\n"},
                      SpliceCase{"EverythingGoes", "abc\nabcdef", 0, 10, ""}),
    [](const ::testing::TestParamInfo<SpliceCase>& info) { return std::string(info.param.name); });

TEST(TextModel, AppendsIndexNewLines) {
  TextModel m;
  m.append("ab", 2);
  m.append("\ncd\n", 4);
  m.append("e", 1);
  EXPECT_EQ(m.text(), "ab\ncd\ne");
  EXPECT_EQ(starts(m), (std::vector<size_t>{0, 3, 6}));
  EXPECT_EQ(m.lineOf(0), 0u);
  EXPECT_EQ(m.lineOf(3), 1u);
  EXPECT_EQ(m.lineOf(7), 2u);
  EXPECT_EQ(m.lineEnd(0), 2u);
  EXPECT_EQ(m.lineEnd(2), 7u);
}

TEST(TextModel, AReaderKeepsItsTextWhileTheModelChanges) {
  TextModel m;
  m.assign(std::string("hello"));
  auto seen = m.bytes();
  m.append(" world", 6);
  m.splice(0, 1, "J", 1);
  EXPECT_EQ(*seen, "hello");
  EXPECT_EQ(m.text(), "Jello world");
}

TEST(TextModel, AdoptedSharedTextIsNotChangedUnderItsOwner) {
  auto shared = std::make_shared<std::string>("abc");
  std::shared_ptr<const std::string> owner = shared;
  TextModel m;
  m.assign(std::move(shared));
  m.append("d", 1);
  EXPECT_EQ(*owner, "abc");
  EXPECT_EQ(m.text(), "abcd");
}

// An adopted buffer is written in place once the model holds it alone;
// while anyone else holds it (its giver, a reader) the model copies it first
// and the holder keeps its bytes.
TEST(TextModel, AnAdoptedBufferIsWrittenInPlaceOnlyWhileTheModelHoldsItAlone) {
  const std::string text = "first line\nsecond line, past the short-string room";
  enum Holder { Nobody, Giver, Reader };
  for (Holder holder : {Nobody, Giver, Reader}) {
    SCOPED_TRACE(holder);
    TextModel m;
    auto buffer = std::make_shared<std::string>(text);
    std::shared_ptr<const std::string> held = buffer;
    m.assign(std::move(buffer));
    if (holder == Reader) held = m.bytes();
    if (holder == Nobody) held.reset();
    const char* before = m.text().data();
    m.splice(5, 1, "\n", 1);
    EXPECT_EQ(m.text().data() == before, holder == Nobody);
    EXPECT_EQ(m.text(), "first\nline\nsecond line, past the short-string room");
    EXPECT_EQ(starts(m), (std::vector<size_t>{0, 6, 11}));
    if (held) {
      EXPECT_EQ(*held, text);
    }
    // Copied once, the model's own copy is written in place after.
    before = m.text().data();
    m.splice(0, 1, nullptr, 0);
    EXPECT_EQ(m.text().data(), before);
    EXPECT_EQ(m.text(), "irst\nline\nsecond line, past the short-string room");
  }
}

// Open reserves room for the file and appends it in pieces: the pieces land
// in that room (no copy of the text held), and the index, the longest line
// and the line of every offset come out as for the whole text at once, also
// where the density of lines changes half way. The room also takes the keys
// typed next.
TEST(TextModel, ReservedRoomTakesEveryPieceInPlace) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty lines", std::string(300000, '\n')},
      {"long lines, then empty ones", [] {
         std::string t;
         while (t.size() < 200000) t += std::string(97, 'x') + "\n";
         return t + std::string(200000, '\n') + "tail";
       }()},
      {"empty lines, then one long line", std::string(100000, '\n') + std::string(300000, 'y')},
      {"no line feed", std::string(70000, 'z')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextModel m;
    m.reserve(c.text.size());
    const char* room = m.text().data();
    for (size_t at = 0; at < c.text.size(); at += 255)
      m.append(c.text.data() + at, std::min<size_t>(255, c.text.size() - at));
    EXPECT_EQ(m.text().data(), room) << "an append moved the text";
    ASSERT_EQ(m.text(), c.text);
    m.splice(c.text.size() / 2, 0, "k", 1);  // a key typed after the open
    EXPECT_EQ(m.text().data(), room) << "the first key moved the text";
    m.splice(c.text.size() / 2, 1, nullptr, 0);
    const std::vector<size_t> want = expectedStarts(c.text);
    ASSERT_EQ(starts(m), want);
    TextModel whole;
    whole.assign(std::string(c.text));
    EXPECT_EQ(m.longestLine(), whole.longestLine());
    for (size_t line = 0; line < want.size(); line += 997) {
      EXPECT_EQ(m.lineOf(want[line]), line);
      const size_t next = line + 1 < want.size() ? want[line + 1] : c.text.size() + 1;
      EXPECT_EQ(m.lineOf(next - 1), line);
    }
  }
}

}  // namespace
