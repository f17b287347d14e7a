// The editor's byte model: line index after appends and splices, and
// copy-on-write sharing with readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "failing_new.h"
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
  EXPECT_EQ(m.longestLine(), 2u) << "a line's LF is no part of its length";
  m.append("fg\n", 3);
  EXPECT_EQ(m.longestLine(), 3u);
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

// The model's whole state, to compare with a model built afresh from the same bytes.
struct State {
  std::string text;
  std::vector<size_t> starts;
  size_t longest;
  bool operator==(const State& o) const { return text == o.text && starts == o.starts && longest == o.longest; }
};
void PrintTo(const State& s, std::ostream* os) {
  *os << s.text.size() << " bytes, " << s.starts.size() << " lines, the longest " << s.longest << ", starts";
  for (size_t i = 0; i < s.starts.size() && i < 12; ++i) *os << ' ' << s.starts[i];
}
State stateOf(const TextModel& m) { return {m.text(), starts(m), m.longestLine()}; }
State freshStateOf(const std::string& text) {
  TextModel fresh;
  fresh.assign(std::string(text));
  return stateOf(fresh);
}

// Many lines share the longest length, short (counted one way) or long (another);
// each edit is checked against a count of the text's lines.
struct SharedLongestCase {
  const char* name;
  void (*edit)(TextModel&);
};
void PrintTo(const SharedLongestCase& c, std::ostream* os) { *os << c.name; }
class TextModelSharedLongest : public ::testing::TestWithParam<std::tuple<SharedLongestCase, size_t>> {};

void shorten(TextModel& m, size_t line) { m.splice(m.lineEnd(line) - 1, 1, nullptr, 0); }
void splitAtMiddle(TextModel& m, size_t line) {
  m.splice((m.lineStart(line) + m.lineEnd(line)) / 2, 0, "\n", 1);
}

TEST_P(TextModelSharedLongest, StaysExact) {
  const auto& [c, width] = GetParam();
  std::string text;
  for (int i = 0; i < 5; ++i) text += std::string(width, 'x') + "\n";
  text += "ab";
  TextModel m;
  m.assign(std::string(text));
  ASSERT_EQ(m.longestLine(), width);
  c.edit(m);
  EXPECT_EQ(m.longestLine(), longestOf(m.text()));
  EXPECT_EQ(stateOf(m), freshStateOf(m.text()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextModelSharedLongest,
    ::testing::Combine(
        ::testing::Values(
            SharedLongestCase{"OneGrows", [](TextModel& m) { m.splice(m.lineEnd(2), 0, "y", 1); }},
            SharedLongestCase{"OneShrinks", [](TextModel& m) { shorten(m, 2); }},
            SharedLongestCase{"AllButOneShrink",
                              [](TextModel& m) {
                                for (size_t line : {0, 1, 3, 4}) shorten(m, line);
                              }},
            SharedLongestCase{"EveryOneShrinks",
                              [](TextModel& m) {
                                for (size_t line = 0; line < 5; ++line) shorten(m, line);
                              }},
            SharedLongestCase{"OneIsRemoved",
                              [](TextModel& m) { m.splice(m.lineStart(2), m.lineStart(3) - m.lineStart(2), nullptr, 0); }},
            SharedLongestCase{"AllAreRemoved", [](TextModel& m) { m.splice(0, m.lineStart(5), nullptr, 0); }},
            SharedLongestCase{"OneIsSplit", [](TextModel& m) { splitAtMiddle(m, 1); }},
            SharedLongestCase{"EveryOneIsSplit",
                              [](TextModel& m) {
                                for (size_t line = 0; line < 10; line += 2) splitAtMiddle(m, line);
                              }},
            SharedLongestCase{"TwoAreJoined", [](TextModel& m) { m.splice(m.lineEnd(3), 1, nullptr, 0); }},
            SharedLongestCase{"JoinedAndSplitAgain",
                              [](TextModel& m) {
                                const size_t at = m.lineEnd(3);
                                m.splice(at, 1, nullptr, 0);
                                m.splice(at, 0, "\n", 1);
                              }},
            SharedLongestCase{"ReplacedAcrossThem",
                              [](TextModel& m) {
                                const size_t from = (m.lineStart(0) + m.lineEnd(0)) / 2;
                                m.splice(from, (m.lineStart(4) + m.lineEnd(4)) / 2 - from, "z\nz", 3);
                              }},
            SharedLongestCase{"TheShortLineGrowsPastThem",
                              [](TextModel& m) { m.append(std::string(m.longestLine(), 'w').data(), m.longestLine()); }}),
        ::testing::Values(size_t{4}, size_t{1500})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) > 100 ? "_LongLines" : "_ShortLines");
    });

// Splices anywhere (start, middle, end, across lines; bytes and line breaks in and out,
// lines of every length) and appends, each followed by a comparison with a model built
// afresh from the same bytes.
TEST(TextModel, EverySpliceLeavesWhatAFreshIndexOfTheBytesGives) {
  std::mt19937 random(20261214);
  auto below = [&](size_t n) { return n == 0 ? 0 : static_cast<size_t>(random() % n); };
  const std::string pieces[] = {"", "a", "\n", "\n\n", "xyz\nq", "00000000\n", std::string(1200, 'L'),
                                std::string(1200, 'L') + "\n" + std::string(1300, 'M') + "\n"};
  std::string text;
  for (int i = 0; i < 40; ++i) text += "00000000\n";
  TextModel m;
  m.assign(std::string(text));
  size_t maxLines = 0;
  for (int step = 0; step < 3000; ++step) {
    const size_t size = m.size();
    size_t offset;
    switch (below(4)) {
      case 0: offset = below(3); break;
      case 1: offset = size - below(std::min<size_t>(size, 3) + 1); break;
      case 2: offset = size / 2; break;
      default: offset = below(size + 1);
    }
    const size_t removed = below(40) == 0 ? below(size - offset + 1) : below(std::min<size_t>(size - offset, 12) + 1);
    const std::string& added = pieces[below(std::size(pieces))];
    if (below(10) == 0) {
      m.append(added.data(), added.size());
      text += added;
    } else {
      m.splice(offset, removed, added.data(), added.size());
      text.replace(offset, removed, added);
    }
    if (text.size() > 150000) {  // keep it small: most of it goes
      m.splice(100, text.size() - 200, nullptr, 0);
      text.erase(100, text.size() - 200);
    }
    ASSERT_EQ(stateOf(m), freshStateOf(text)) << "after step " << step;
    maxLines = std::max(maxLines, m.lineCount());
    const size_t at = below(text.size() + 1);
    ASSERT_EQ(m.lineOf(at), static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')));
  }
  EXPECT_GT(maxLines, 200u) << "the index never had to grow much";
}

// A program's set and append forget everything of the text before: its longest line too.
TEST(TextModel, ANewTextBringsItsOwnLongestLine) {
  TextModel m;
  m.assign(std::string(2000, 'x') + "\nab\n" + std::string(30, 'y'));
  ASSERT_EQ(m.longestLine(), 2000u);
  m.assign(std::string("abc\nde"));
  EXPECT_EQ(m.longestLine(), 3u);
  m.assign(std::make_shared<std::string>("a\n"));
  EXPECT_EQ(m.longestLine(), 1u);
  m.splice(0, 1, nullptr, 0);
  EXPECT_EQ(m.longestLine(), 0u);
  m.assign(std::string());
  m.append("abcd", 4);
  EXPECT_EQ(m.longestLine(), 4u);
}

// Told the size an open brings, the index grows to the lines that size holds, not by
// steps that overshoot it.
TEST(TextModel, ReservedSizeBoundsTheIndex) {
  const std::string text = [] {
    std::string t;
    while (t.size() < (1u << 20)) t += "0000000\n";
    return t;
  }();
  const size_t lines = text.size() / 8 + 1;
  TextModel m;
  m.reserve(text.size());
  for (size_t at = 0; at < text.size(); at += 255) m.append(text.data() + at, std::min<size_t>(255, text.size() - at));
  ASSERT_EQ(m.lineCount(), lines);
  EXPECT_LE(m.indexCapacity(), lines + lines / 10) << "room for " << m.indexCapacity() << " starts";
}

// Memory runs out at each allocation a change makes in turn: the change throws and the text,
// line starts and longest line are as before; the model goes on working. reserve fails quietly.
struct FailureCase {
  const char* name;
  std::string before;
  bool readerHolds;  // the model copies its text before the change
  void (*change)(TextModel&);
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
class TextModelOutOfMemory : public ::testing::TestWithParam<FailureCase> {};

std::string someLines() {
  std::string t;
  for (int i = 0; i < 30; ++i) t += (i % 7 == 3 ? std::string(1100 + i, 'L') : "0000000" + std::to_string(i)) + "\n";
  return t;
}
const std::string kPaste = [] {
  std::string t;
  for (int i = 0; i < 40; ++i) t += std::string(i % 5 == 0 ? 2000 + i : i, 'P') + "\n";
  return t;
}();

TEST_P(TextModelOutOfMemory, LeavesTheModelAsItWas) {
  const FailureCase& c = GetParam();
  // What the change gives when memory suffices.
  TextModel reference;
  reference.assign(std::string(c.before));
  c.change(reference);
  const State after = stateOf(reference);
  auto start = [&](TextModel& m) {
    m.assign(std::string(c.before));
    const size_t middle = m.size() / 2;
    m.splice(middle, 0, "k", 1);  // a key typed: the pending shift of the starts is in place
    m.splice(middle, 1, nullptr, 0);
  };
  int failures = 0;
  for (long n = 0;; ++n) {
    TextModel m;
    start(m);
    const State before = stateOf(m);
    std::shared_ptr<const std::string> reader = c.readerHolds ? m.bytes() : nullptr;
    bool threw = false;
    failingNew::failAt(n);
    try {
      c.change(m);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    const bool failed = !failingNew::stillArmed();
    ASSERT_EQ(threw, failed) << "allocation " << n;
    if (!failed) {
      EXPECT_EQ(stateOf(m), after);
      break;
    }
    ++failures;
    ASSERT_EQ(stateOf(m), before) << "allocation " << n;
    // Its lines go one by one from the end, as they do in a model that never failed.
    TextModel twin;
    start(twin);
    while (m.lineCount() > 1) {
      m.splice(m.lineStart(m.lineCount() - 1) - 1, m.size(), nullptr, 0);
      twin.splice(twin.lineStart(twin.lineCount() - 1) - 1, twin.size(), nullptr, 0);
      ASSERT_EQ(stateOf(m), stateOf(twin)) << "allocation " << n;
    }
    start(m);
    c.change(m);
    ASSERT_EQ(stateOf(m), after) << "done again after allocation " << n << " failed";
  }
  EXPECT_GT(failures, 0) << "the change allocates nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextModelOutOfMemory,
    ::testing::Values(
        FailureCase{"PasteOfManyLines", someLines(), false,
                    [](TextModel& m) { m.splice(m.lineStart(5) + 2, 0, kPaste.data(), kPaste.size()); }},
        FailureCase{"PasteOverLines", someLines(), false,
                    [](TextModel& m) { m.splice(m.lineStart(2), m.lineStart(9) - m.lineStart(2), kPaste.data(), kPaste.size()); }},
        FailureCase{"KeyWhileAReaderHoldsTheText", someLines(), true, [](TextModel& m) { m.splice(3, 0, "\n", 1); }},
        FailureCase{"PasteWhileAReaderHoldsTheText", someLines(), true,
                    [](TextModel& m) { m.splice(m.size(), 0, kPaste.data(), kPaste.size()); }},
        FailureCase{"AppendOfManyLines", someLines(), false, [](TextModel& m) { m.append(kPaste.data(), kPaste.size()); }},
        FailureCase{"AppendWhileAReaderHoldsTheText", someLines(), true,
                    [](TextModel& m) { m.append(kPaste.data(), kPaste.size()); }},
        FailureCase{"AssignOfANewText", someLines(), false, [](TextModel& m) { m.assign(std::string(kPaste)); }},
        FailureCase{"AssignWhileAReaderHoldsTheText", someLines(), true,
                    [](TextModel& m) { m.assign(std::make_shared<std::string>(kPaste + kPaste)); }}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(TextModel, AReserveThatCannotBeMadeChangesNothing) {
  for (long n = 0; n < 3; ++n) {
    TextModel m;
    m.assign(someLines());
    const State before = stateOf(m);
    failingNew::failAt(n);
    m.reserve(1u << 20);
    failingNew::stillArmed();
    EXPECT_EQ(stateOf(m), before);
    m.append(kPaste.data(), kPaste.size());
    EXPECT_EQ(stateOf(m), freshStateOf(someLines() + kPaste));
  }
}

}  // namespace
