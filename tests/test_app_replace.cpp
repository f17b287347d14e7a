// The replace command through the real window: texts in the editor and the
// two fields, the button pressed, the count dialog answered; and the editor
// keeping the exact bytes of text the user did not touch.

#include "textview_qt.h"
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QScrollBar>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "WSCmessageDialog.h"
#include "apphelpers.h"
#include "hugepages.h"

namespace apptest {
namespace {

std::string countUtf8(long long n) { return u8"置換件数は、" + std::to_string(n) + u8"件です！"; }
std::string countMessage(long long n) { return sj(countUtf8(n).c_str()); }

// An independent reference: left to right, no overlap, inserted text never rescanned.
std::string replaceReference(const std::string& text, const std::string& search, const std::string& replacement,
                             int* count) {
  std::string out;
  *count = 0;
  size_t from = 0;
  for (size_t at; (at = text.find(search, from)) != std::string::npos; from = at + search.size()) {
    out.append(text, from, at - from);
    out += replacement;
    ++*count;
  }
  out.append(text, from, std::string::npos);
  return out;
}

struct ReplaceCase {
  const char* name;
  std::string text, search, replacement, expected;
  int count;
};
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class AppReplace : public AppTest, public ::testing::WithParamInterface<ReplaceCase> {
 protected:
  // Text first (the fields become usable), then the two strings.
  void fill(const std::string& text, const std::string& search, const std::string& replacement) {
    newtext_000->setProperty(_WSNlabelString(), WSCvariant(text));
    newvifi_000->setProperty(_WSNlabelString(), WSCvariant(search));
    newvifi_001->setProperty(_WSNlabelString(), WSCvariant(replacement));
  }
};

TEST_P(AppReplace, ReplacesEveryOccurrenceAndReportsTheCount) {
  const ReplaceCase& c = GetParam();
  fill(c.text, c.search, c.replacement);
  ASSERT_EQ(numberOf(newvbtn_000, _WSNdet()), 1);
  answerNext(u8"閉じる");
  pressReplace();
  EXPECT_EQ(editorBytes(), c.expected);
  EXPECT_EQ(textOf(newmess_004), countMessage(c.count));
  ASSERT_EQ(answeredDialogs().size(), 1u);
  EXPECT_TRUE(wasAnswered(0, newmess_004));
  EXPECT_TRUE(answeredDialogs()[0].shows((u8"置換件数は、" + std::to_string(c.count) + u8"件です！").c_str()));
  // The view shows the result too.
  EXPECT_EQ(editorView()->shownText(), sjis::decode(c.expected.data(), c.expected.size()));
}

const std::string kA = "\x83\x41";  // katakana a

INSTANTIATE_TEST_SUITE_P(
    Cases, AppReplace,
    ::testing::Values(ReplaceCase{"InsertedTextNotRescanned", "aaa", "a", "aa", "aaaaaa", 3},
                      ReplaceCase{"Adjacent", "abab", "ab", "x", "xx", 2},
                      ReplaceCase{"OverlapOdd", "aaa", "aa", "b", "ba", 1},
                      ReplaceCase{"OverlapEven", "aaaa", "aa", "b", "bb", 2},
                      ReplaceCase{"AtStartAndEnd", "abxab", "ab", "c", "cxc", 2},
                      ReplaceCase{"TextIsTheSearch", "abc", "abc", "xyz", "xyz", 1},
                      ReplaceCase{"SearchLongerThanText", "ab", "abc", "x", "ab", 0},
                      ReplaceCase{"TwoLines", "ab\nxab", "ab", "c", "c\nxc", 2},
                      ReplaceCase{"TrailByteOfDoubleByte", kA, "A", "B", "\x83\x42", 1},
                      ReplaceCase{"AcrossCharacters", kA + "B", "AB", "X", "\x83\x58", 1},
                      ReplaceCase{"Japanese", sj(u8"日本の日本語"), sj(u8"日本"), sj(u8"にほん"),
                                  sj(u8"にほんのにほん語"), 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The editor takes the replace's text as its own: keys typed after it write
// it in place, and the replaced text comes back exactly by undo.
TEST_F(AppReplace, KeysTypedAfterAReplaceWriteTheNewTextInPlace) {
  fill("one ab two ab", "ab", "xyz");
  answerNext(u8"閉じる");
  pressReplace();
  ASSERT_EQ(editorBytes(), "one xyz two xyz");
  auto address = [] { return newtext_000->getProperty(_WSNlabelString()).getString(); };
  const char* replaced = address();
  cursorToEnd(editorView());
  typeIntoEditor("!?");
  EXPECT_EQ(address(), replaced) << "the replaced text was copied";
  EXPECT_EQ(editorBytes(), "one xyz two xyz!?");
  QTest::keyClick(editorView(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editorBytes(), "one xyz two xyz");
}

TEST_F(AppReplace, SeveralMegabytesWithALongReplacement) {
  std::string text;
  for (int i = 0; text.size() < 6u * 1024 * 1024; ++i) {
    text += "line ";
    text += std::to_string(i);
    text += (i % 7 == 0) ? " needle " : " hay ";
    text += sj(u8"日本語");
    text += '\n';
  }
  // A field holds 64 characters: 64 double-byte ones make 128 bytes.
  std::string replacement;
  for (int i = 0; i < 64; ++i) replacement += sj(u8"語");
  int count = 0;
  const std::string expected = replaceReference(text, "needle", replacement, &count);
  ASSERT_GT(count, 10000);
  fill(text, "needle", replacement);
  ASSERT_EQ(textOf(newvifi_001), replacement);
  answerNext(u8"閉じる");
  pressReplace();
  const std::string result = editorBytes();
  EXPECT_EQ(result.size(), expected.size());
  EXPECT_TRUE(result == expected) << "result differs from the reference";
  EXPECT_EQ(textOf(newmess_004), countMessage(count));
}

// One byte for another is copied in pieces: every byte value, across the pieces' edges.
TEST(ReplaceAll, OneByteForAnotherOverManyPieces) {
  std::mt19937 random(11);
  std::string text(300 * 1000 + 7, ' ');
  const char alphabet[] = {'A', 'B', '\x83', 'b', '\n', '\0', '\xff'};
  for (char& c : text) c = alphabet[random() % sizeof alphabet];
  const char* pairs[][2] = {{"A", "B"}, {"\x83", "\x81"}, {"\n", "\xff"}, {"\xff", "\n"}};
  for (const auto& pair : pairs) {
    const std::string search(pair[0], 1), replacement(pair[1], 1);
    int expectedCount = 0;
    const std::string expected = replaceReference(text, search, replacement, &expectedCount);
    std::string result;
    EXPECT_EQ(replace_all(text.data(), text.size(), search.data(), 1, replacement.data(), 1, result), expectedCount);
    EXPECT_TRUE(result == expected) << "replacing byte " << int(static_cast<unsigned char>(search[0]));
  }
}

// The window gives the editor a sideways offset while it is empty; no text set later shows it.
TEST_F(AppReplace, TheViewStaysWhereItWasSidewaysAfterTheReplace) {
  std::string text;
  const std::string line = sj(u8"置換する文字列を含む長い行です、置換の後も行の頭が見えること。");
  for (int i = 0; i < 40; ++i) text += line + line + line + "\n";
  fill(text, sj(u8"置換"), sj(u8"変換"));
  WSQtextView* view = editorView();
  ASSERT_GT(view->horizontalScrollBar()->maximum(), 30);
  EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
  answerNext(u8"閉じる");
  pressReplace();
  ASSERT_EQ(editorBytes().substr(0, 4), sj(u8"変換"));
  EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(view->scrollX(), 0);
  EXPECT_EQ(numberOf(newtext_000, _WSNhbarValue()), 0);
}

TEST_F(AppReplace, EmptySearchStringChangesNothing) {
  fill("abc", "", "x");
  EXPECT_EQ(numberOf(newvbtn_000, _WSNdet()), 0);
  const int state = text_update;
  answerNext(u8"閉じる");
  change_ep(newvbtn_000);
  EXPECT_EQ(editorBytes(), "abc");
  EXPECT_EQ(textOf(newmess_004), countMessage(0));
  EXPECT_EQ(text_update, state);
}

// ---- counts past 32 bits -------------------------------------------------------

// A file of 'a' with a CR LF every 1,000 bytes: in the editor, lines of 998 'a' and an LF.
struct HugeCase {
  const char* name;
  size_t lines;
};
void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.name; }
class AppReplaceHugeText : public AppTest, public ::testing::WithParamInterface<HugeCase> {};

TEST_P(AppReplaceHugeText, EveryOccurrenceReplacedAndTheTrueCountShown) {
  constexpr size_t kLine = 999;
  const size_t size = GetParam().lines * kLine;
  const long long count = static_cast<long long>(GetParam().lines) * (kLine - 1);
  // The text, and the result beside it while the editor takes it.
  const unsigned long long needed = 2ull * size + (1ull << 30);
  const unsigned long long available = availableMemory();
  if (available < needed)
    GTEST_SKIP() << "needs " << (needed >> 20) << " MB of free memory, the machine has " << (available >> 20) << " MB";
  {
    std::string text;
    text.reserve(size);
    vq_adviseHugePages(text.data(), size);
    text.append(size, 'a');
    for (size_t at = kLine - 1; at < size; at += kLine) text[at] = '\n';
    newtext_000->setProperty(_WSNlabelString(), WSCvariant(std::move(text)));
  }
  newvifi_000->setProperty(_WSNlabelString(), WSCvariant("a"));
  newvifi_001->setProperty(_WSNlabelString(), WSCvariant("b"));
  ASSERT_EQ(numberOf(newvbtn_000, _WSNdet()), 1);
  answerNext(u8"閉じる");
  pressReplace();
  EXPECT_EQ(textOf(newmess_004), countMessage(count));
  ASSERT_EQ(answeredDialogs().size(), 1u);
  EXPECT_TRUE(answeredDialogs()[0].shows(countUtf8(count).c_str()));

  // Every line all 'b', every line break in its place: looked at where it is, not copied.
  const WSCvariant result = newtext_000->getProperty(_WSNlabelString());
  ASSERT_EQ(result.getLength(), size);
  const std::string line = std::string(kLine - 1, 'b') + '\n';
  const char* bytes = result.getString();
  size_t wrong = 0;
  for (size_t at = 0; at < size; at += kLine) wrong += std::memcmp(bytes + at, line.data(), kLine) != 0;
  EXPECT_EQ(wrong, 0u) << "lines not all 'b' and an LF";
}

INSTANTIATE_TEST_SUITE_P(Sizes, AppReplaceHugeText,
                         ::testing::Values(HugeCase{"Past2To31Matches", 2200 * 1000},   // 2.2 GB
                                           HugeCase{"Past2To32Matches", 4400 * 1000}),  // 4.4 GB
                         [](const auto& info) { return std::string(info.param.name); });

// A text of `size` bytes (a multiple of 2 MiB) that repeats one 2 MiB chunk
// of the unit: one memfd mapped again and again, side by side in one
// reserved range. It costs the chunk, whatever its size.
class RepeatedText {
 public:
  RepeatedText(const std::string& unit, size_t size) : size_(size) {
    fd_ = memfd_create("repeated", MFD_CLOEXEC);
    if (fd_ < 0 || ftruncate(fd_, kChunk) != 0) {
      refuse("memfd");
      return;
    }
    void* chunk = mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (chunk == MAP_FAILED) {
      refuse("mmap of the chunk");
      return;
    }
    for (size_t at = 0; at < kChunk; at += unit.size())
      std::memcpy(static_cast<char*>(chunk) + at, unit.data(), unit.size());
    munmap(chunk, kChunk);
    void* range = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) {
      refuse("no room to reserve the range");
      return;
    }
    base_ = static_cast<char*>(range);
    for (size_t at = 0; at < size_; at += kChunk) {
      if (mmap(base_ + at, kChunk, PROT_READ, MAP_SHARED | MAP_FIXED, fd_, 0) == MAP_FAILED) {
        refuse("mmap of the chunk at " + std::to_string(at));
        return;
      }
    }
  }
  ~RepeatedText() {
    if (base_) munmap(base_, size_);
    if (fd_ >= 0) close(fd_);
  }
  const char* data() const { return base_; }
  size_t size() const { return size_; }
  const std::string& why() const { return why_; }
  static constexpr size_t kChunk = 2u << 20;

 private:
  void refuse(const std::string& what) { why_ = what + ": " + std::strerror(errno); }
  int fd_ = -1;
  char* base_ = nullptr;
  size_t size_;
  std::string why_;
};

// The count the replace makes and shows, past 2^32 on every machine: text of
// 4 and 8 GiB that costs 2 MiB of memory.
TEST(ReplaceCount, PastTwoTo32Matches) {
  const struct {
    std::string unit;  // the text repeats it; the search string
    size_t size;
  } cases[] = {
      {"a", (1ull << 32) + RepeatedText::kChunk},
      {"ab", (1ull << 33) + RepeatedText::kChunk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    RepeatedText text(c.unit, c.size);
    if (!text.why().empty()) GTEST_SKIP() << text.why();
    EXPECT_EQ(count_matches(text.data(), text.size(), c.unit.data(), c.unit.size()),
              static_cast<int64_t>(c.size / c.unit.size()));
  }
}

TEST(ReplaceCount, MessageHoldsTheWholeCount) {
  for (int64_t count : {int64_t{0}, int64_t{2147483647}, int64_t{2147483648}, int64_t{3000000000}, int64_t{4294967296},
                         int64_t{5000000000}, INT64_MAX}) {
    char message[64];
    format_count_message(message, count);
    EXPECT_EQ(std::string(message), countMessage(count)) << count;
  }
}

// A result that does not fit in memory: the text stays, and the user is told.
TEST_F(AppReplace, ResultThatDoesNotFitLeavesTheTextAndSaysSo) {
  std::string text(8u << 20, 'a');
  for (size_t at = 998; at < text.size(); at += 999) text[at] = '\n';
  fill(text, "a", std::string(64, 'b'));  // a result of about 512 MB
  long mapped = 0;  // kB
  std::ifstream status("/proc/self/status");
  for (std::string key; status >> key;)
    if (key == "VmSize:") status >> mapped;
  ASSERT_GT(mapped, 0);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
  rlimit tight = old;
  tight.rlim_cur = static_cast<rlim_t>(mapped) * 1024 + (256u << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  answerNext(u8"閉じる");
  pressReplace();
  setrlimit(RLIMIT_AS, &old);
  EXPECT_TRUE(editorBytes() == text) << "the text changed";
  ASSERT_EQ(answeredDialogs().size(), 1u);
  EXPECT_TRUE(answeredDialogs()[0].shows(u8"メモリが足りないため、置換できませんでした！"));
  EXPECT_FALSE(wasAnswered(0, newmess_004));
  EXPECT_EQ(numberOf(WSGIappMessageDialog(), _WSNok()), 1) << "the close question needs its OK button back";
}

// ---- bytes the user did not touch ----------------------------------------------

struct RoundTrip {
  const char* name;
  std::string text;
  bool atStart;  // type at the start of the text, else at its end
};
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }
class AppEditorBytes : public AppTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(AppEditorBytes, UntouchedBytesStayExact) {
  const RoundTrip& c = GetParam();
  newtext_000->setProperty(_WSNlabelString(), WSCvariant(c.text));
  ASSERT_EQ(editorBytes(), c.text);
  WSQtextView* view = editorView();
  if (c.atStart)
    cursorToStart(view);
  else
    cursorToEnd(view);
  typeIntoEditor("z");
  EXPECT_EQ(editorBytes(), c.atStart ? "z" + c.text : c.text + "z");
  // And back: deleting the typed character restores the bytes.
  QTest::keyClick(view, Qt::Key_Backspace);
  EXPECT_EQ(editorBytes(), c.text);
}

// 0x81 alone, 0x80, CR and 0xFA 0x4A (a character with a second code).
const std::string kOdd = std::string("\x81\n") + "\x80" + "\r" + "\xFA\x4A" + "x\x81";

INSTANTIATE_TEST_SUITE_P(Cases, AppEditorBytes,
                         ::testing::Values(RoundTrip{"OtherLineEdited", "head\n" + kOdd, true},
                                           RoundTrip{"SameLineEditedAtStart", "\xFA\x4A\x80\r\x81\nend", true},
                                           RoundTrip{"EditAtEndOfOddLines", kOdd + "\n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A letter typed right after a lone lead byte makes a valid double-byte code
// with it. The view must then show that character, so that what is shown is
// what is saved; Backspace removes it whole.
TEST_F(AppTest, LetterTypedAfterLoneLeadByteShowsWhatTheBytesRead) {
  newtext_000->setProperty(_WSNlabelString(), WSCvariant(std::string("a\x81")));
  WSQtextView* view = editorView();
  cursorToEnd(view);
  typeIntoEditor("z");
  QCoreApplication::processEvents();
  const std::string typed = editorBytes();
  EXPECT_EQ(typed, "a\x81z");
  EXPECT_EQ(view->shownText(), sjis::decode(typed.data(), typed.size()));
  QTest::keyClick(view, Qt::Key_Backspace);
  const std::string after = editorBytes();
  EXPECT_EQ(view->shownText(), sjis::decode(after.data(), after.size()));
  EXPECT_EQ(after, "a");
}

}  // namespace
}  // namespace apptest
