// Open when something goes wrong part way through the read (an I/O error, a
// NUL byte or a cut that come after the check, memory): the document stays
// exactly as it was. The pieces Open appends, cut where the codec's
// characters end. A size at open past 4 GiB reaches the editor whole.

#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "apphelpers.h"
#include "textread.h"

namespace apptest {
namespace {

using Fault = WPreadOptions::Fault;

long vmSizeKb() {
  long kb = 0;
  std::ifstream status("/proc/self/status");
  for (std::string key; status >> key;)
    if (key == "VmSize:") status >> kb;
  return kb;
}

class AppOpenTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
  }
  void TearDown() override {
    WPtextReadDefaults() = WPreadOptions();
    AppTest::TearDown();
  }
  QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
  std::string sjPath(const char* name) const { return sj(path(name).toUtf8().constData()); }
  std::string titleFor(const char* name) const { return sj((std::string(u8"Velquist - ") + name).c_str()); }
  void openFile(const char* name) {
    answerFileDialog(path(name));
    newpull_000->execProcedureByName("open1");
  }
  QTemporaryDir dir_;
};

// ---- a read that fails part way ----------------------------------------------

// What the user has before the Open: everything a failed Open must leave.
struct Document {
  std::string text;
  int state;
  std::string title, path;
  size_t caret, anchor;
  int firstRow;
  long labelEmboss, field0Det, field1Det, buttonDet;
  std::string field0Back, field1Back;
  bool canUndo;

  static Document now() {
    WSQtextView* view = editorView();
    return {editorBytes(),
            text_update,
            titleBytes(),
            full_path.getString(),
            view->cursorPosition(),
            view->anchorPosition(),
            view->verticalScrollBar()->value(),
            numberOf(newvlab_000, _WSNemboss()),
            numberOf(newvifi_000, _WSNdet()),
            numberOf(newvifi_001, _WSNdet()),
            numberOf(newvbtn_000, _WSNdet()),
            stringOf(newvifi_000, _WSNbackColor()),
            stringOf(newvifi_001, _WSNbackColor()),
            view->canUndo()};
  }
  void expectSame(const Document& o) const {
    EXPECT_TRUE(text == o.text) << "the text changed: " << o.text.size() << " bytes, was " << text.size();
    EXPECT_EQ(state, o.state);
    EXPECT_EQ(title, o.title);
    EXPECT_EQ(path, o.path);
    EXPECT_EQ(caret, o.caret);
    EXPECT_EQ(anchor, o.anchor);
    EXPECT_EQ(firstRow, o.firstRow);
    EXPECT_EQ(labelEmboss, o.labelEmboss);
    EXPECT_EQ(field0Det, o.field0Det);
    EXPECT_EQ(field1Det, o.field1Det);
    EXPECT_EQ(buttonDet, o.buttonDet);
    EXPECT_EQ(field0Back, o.field0Back);
    EXPECT_EQ(field1Back, o.field1Back);
    EXPECT_EQ(canUndo, o.canUndo);
  }
};

// A file of about 300 KB: many appends before a fault deep in it.
std::string bigFile() {
  std::string disk;
  for (int i = 0; disk.size() < 300 * 1024; ++i) disk += sj(u8"日本語の行 ") + std::to_string(i) + "\r\n";
  return disk;
}

// Another program cuts the file at the first append.
std::string cutPath;
void cutAtFirstAppend(WSCbase*) {
  if (cutPath.empty()) return;
  EXPECT_EQ(::truncate(cutPath.c_str(), 100 * 1024), 0);
  cutPath.clear();
}

enum class How { IoError, Nul, Shrunk, CutByAnother };
struct FailCase {
  const char* name;
  bool edited;  // an unsaved edit in the document opened from a.txt
  How how;
  unsigned long long at;
};
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class AppOpenFails : public AppOpenTest, public ::testing::WithParamInterface<FailCase> {};

// Open a.txt, maybe edit it, scroll and place the caret; then Open b.txt,
// which fails. Everything is as before, and Save writes the old text to a.txt.
TEST_P(AppOpenFails, DocumentStaysAsItWasAndSaveWritesTheOldFile) {
  const FailCase& c = GetParam();
  std::string a;
  for (int i = 0; i < 300; ++i) a += "line " + std::to_string(i) + "\r\n";
  ASSERT_TRUE(writeBytes(path("a.txt"), a));
  ASSERT_TRUE(writeBytes(path("b.txt"), bigFile()));
  WSQwidget(newwin000)->show();
  openFile("a.txt");
  ASSERT_EQ(text_update, 0);
  WSQtextView* view = editorView();
  view->setCursorPosition(1000);
  if (c.edited) {
    typeIntoEditor("XY");
    ASSERT_EQ(text_update, 1);
  }
  view->setCursorPosition(1500, true);  // a selection
  QCoreApplication::processEvents();
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
  const Document before = Document::now();
  ASSERT_GT(before.firstRow, 0) << "the editor does not scroll";
  answers().answered.clear();

  if (c.how == How::CutByAnother) {
    cutPath = path("b.txt").toStdString();
    newtext_000->addProcedureV("cut", "cut", cutAtFirstAppend, WSEV_VALUE_CH);
  } else {
    WPreadOptions& options = WPtextReadDefaults();
    options.fault = c.how == How::IoError ? Fault::IoError : c.how == How::Nul ? Fault::Nul : Fault::Shrunk;
    options.faultAt = c.at;
  }
  if (c.edited) answerNext(u8"いいえ");  // do not save the edit first
  answerFileDialog(path("b.txt"));
  answerNext(u8"閉じる");
  newpull_000->execProcedureByName("open1");
  WPtextReadDefaults() = WPreadOptions();
  const auto& shown = answeredDialogs();
  ASSERT_EQ(shown.size(), c.edited ? 3u : 2u);
  EXPECT_TRUE(shown.back().shows(u8"ファイルの読み込みに失敗しました！"));
  EXPECT_TRUE(wasAnswered(shown.size() - 1, newmess_003));
  Document::now().expectSame(before);

  // Save writes what the editor holds to a.txt (with no edit, there is nothing to save).
  newpull_000->execProcedureByName("save1");
  EXPECT_TRUE(readBytes(path("a.txt")) == crlf(before.text)) << readBytes(path("a.txt")).size() << " bytes in a.txt";
  if (c.edited) {
    // The edit is still a step of its own.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    std::string unedited = a;
    for (size_t at; (at = unedited.find('\r')) != std::string::npos;) unedited.erase(at, 1);
    EXPECT_TRUE(editorBytes() == unedited);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppOpenFails,
    ::testing::Values(FailCase{"IoErrorAtTheStart", false, How::IoError, 0},
                      FailCase{"IoErrorDeepInTheFile", false, How::IoError, 200 * 1024},
                      FailCase{"IoErrorDeepInTheFileWithAnEdit", true, How::IoError, 200 * 1024},
                      FailCase{"NulWrittenAfterTheCheck", false, How::Nul, 250 * 1024},
                      FailCase{"NulWrittenAfterTheCheckWithAnEdit", true, How::Nul, 250 * 1024},
                      FailCase{"ShorterThanAtOpen", false, How::Shrunk, 150 * 1024},
                      FailCase{"ShorterThanAtOpenWithAnEdit", true, How::Shrunk, 150 * 1024},
                      FailCase{"CutByAnotherProgram", false, How::CutByAnother, 0},
                      FailCase{"CutByAnotherProgramWithAnEdit", true, How::CutByAnother, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A new document, empty (inputs greyed) or typed into and never saved: a
// failed Open leaves it new, its inputs as they looked, and no path.
TEST_F(AppOpenTest, NewDocumentStaysNew) {
  ASSERT_TRUE(writeBytes(path("b.txt"), bigFile()));
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed into" : "empty");
    if (typed) typeIntoEditor("memo");
    ASSERT_EQ(text_update, typed ? 3 : 2);
    const Document before = Document::now();
    WPtextReadDefaults().fault = Fault::IoError;
    WPtextReadDefaults().faultAt = 100 * 1024;
    if (typed) answerNext(u8"いいえ");
    answerFileDialog(path("b.txt"));
    answerNext(u8"閉じる");
    newpull_000->execProcedureByName("open1");
    WPtextReadDefaults() = WPreadOptions();
    EXPECT_TRUE(answeredDialogs().back().shows(u8"ファイルの読み込みに失敗しました！"));
    Document::now().expectSame(before);
    EXPECT_EQ(before.title, sj("Velquist"));
    EXPECT_EQ(before.path, "");
  }
}

// ---- memory ----------------------------------------------------------------------

// Limits the address space to what the process maps now and `slack` more;
// false where the limit cannot be set.
class AddressLimit {
 public:
  explicit AddressLimit(unsigned long long slack) {
    const long mapped = vmSizeKb();
    ok_ = mapped > 0 && getrlimit(RLIMIT_AS, &old_) == 0;
    rlimit tight = old_;
    tight.rlim_cur = static_cast<rlim_t>(mapped) * 1024 + slack;
    ok_ = ok_ && setrlimit(RLIMIT_AS, &tight) == 0;
  }
  ~AddressLimit() { lift(); }
  void lift() {
    if (ok_) setrlimit(RLIMIT_AS, &old_);
    ok_ = false;
  }
  bool ok() const { return ok_; }

 private:
  rlimit old_{};
  bool ok_ = false;
};

// An unsaved edit, then Open of a file too big for the memory there is: the
// read-failure message, the edit still there, and the program goes on.
TEST_F(AppOpenTest, FileTooBigForMemoryLeavesTheEdit) {
  if (availableMemory() < (2ull << 30)) GTEST_SKIP() << "needs about 2 GB of free memory; the machine has less";
  std::string big(400u << 20, 'a');
  for (size_t at = 99; at < big.size(); at += 100) big[at] = '\n';
  ASSERT_TRUE(writeBytes(path("big.txt"), big));
  big = std::string();
  typeIntoEditor("unsaved");
  ASSERT_EQ(text_update, 3);
  const Document before = Document::now();
  answerNext(u8"いいえ");
  answerFileDialog(path("big.txt"));
  answerNext(u8"閉じる");
  {
    AddressLimit limit(192u << 20);
    ASSERT_TRUE(limit.ok());
    newpull_000->execProcedureByName("open1");
  }
  ASSERT_EQ(answeredDialogs().size(), 3u);
  EXPECT_TRUE(answeredDialogs()[2].shows(u8"ファイルの読み込みに失敗しました！"));
  Document::now().expectSame(before);
  typeIntoEditor("!");
  EXPECT_EQ(editorBytes(), "unsaved!");
}

// A paste too big for the memory there is, with an unsaved edit: the
// paste's message, the text, caret and history as they were; the program
// goes on, and the edit can still be undone.
TEST_F(AppOpenTest, PasteTooBigForMemoryLeavesTheText) {
  if (availableMemory() < (2ull << 30)) GTEST_SKIP() << "needs about 2 GB of free memory; the machine has less";
  typeIntoEditor("kept");
  const Document before = Document::now();
  {
    QString huge(100 << 20, QChar(u'x'));  // 200 MB as UTF-16
    QGuiApplication::clipboard()->setText(huge);
  }
  answerNext(u8"閉じる");
  {
    AddressLimit limit(96u << 20);
    ASSERT_TRUE(limit.ok());
    QTest::keyClick(editorView(), Qt::Key_V, Qt::ControlModifier);
  }
  QGuiApplication::clipboard()->clear();
  ASSERT_EQ(answeredDialogs().size(), 1u);
  EXPECT_TRUE(answeredDialogs()[0].shows(u8"メモリが足りないため、貼り付けできませんでした！"))
      << answeredDialogs()[0].labels.join(QLatin1Char('|')).toStdString();
  Document::now().expectSame(before);
  typeIntoEditor("!");
  EXPECT_EQ(editorBytes(), "kept!");
  QTest::keyClick(editorView(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editorBytes(), "");
}

// The same in an input field: the paste's message, the field as it was, and
// the program goes on.
TEST_F(AppOpenTest, PasteTooBigForMemoryLeavesTheInputField) {
  if (availableMemory() < (2ull << 30)) GTEST_SKIP() << "needs about 2 GB of free memory; the machine has less";
  typeIntoEditor("text");
  typeIntoField(newvifi_000, "kept");
  {
    QString huge(100 << 20, QChar(u'x'));  // 200 MB as UTF-16, one line
    QGuiApplication::clipboard()->setText(huge);
  }
  answerNext(u8"閉じる");
  {
    AddressLimit limit(96u << 20);
    ASSERT_TRUE(limit.ok());
    QTest::keyClick(fieldEdit(newvifi_000), Qt::Key_V, Qt::ControlModifier);
  }
  QGuiApplication::clipboard()->clear();
  ASSERT_EQ(answeredDialogs().size(), 1u);
  EXPECT_TRUE(answeredDialogs()[0].shows(u8"メモリが足りないため、貼り付けできませんでした！"));
  EXPECT_EQ(stringOf(newvifi_000, _WSNlabelString()), "kept");
  typeIntoField(newvifi_000, "!");
  EXPECT_EQ(stringOf(newvifi_000, _WSNlabelString()), "kept!");
}

// A drop into an input field of a text too big for memory: the drop's
// message, the field as it was, the drop not taken.
TEST_F(AppOpenTest, DropTooBigForMemoryLeavesTheInputField) {
  if (availableMemory() < (2ull << 30)) GTEST_SKIP() << "needs about 2 GB of free memory; the machine has less";
  typeIntoEditor("text");
  typeIntoField(newvifi_000, "kept");
  QLineEdit* edit = fieldEdit(newvifi_000);
  QMimeData mime;
  mime.setData("text/plain", QByteArray(200 << 20, 'x'));  // 400 MB once decoded
  answerNext(u8"閉じる");
  {
    AddressLimit limit(96u << 20);
    ASSERT_TRUE(limit.ok());
    EXPECT_FALSE(dropInto(edit, QPoint(edit->width() / 2, edit->height() / 2), mime));
  }
  ASSERT_EQ(answeredDialogs().size(), 1u);
  EXPECT_TRUE(answeredDialogs()[0].shows(u8"メモリが足りないため、ドロップできませんでした！"));
  EXPECT_EQ(stringOf(newvifi_000, _WSNlabelString()), "kept");

  // A drop that fits gives its first line, as one step.
  QMimeData lines;
  lines.setText(QStringLiteral("ab\ncd"));
  EXPECT_TRUE(dropInto(edit, QPoint(edit->width() - 2, edit->height() / 2), lines));
  EXPECT_EQ(stringOf(newvifi_000, _WSNlabelString()), "keptab");
  edit->undo();
  EXPECT_EQ(stringOf(newvifi_000, _WSNlabelString()), "kept");
}

// ---- the pieces Open appends -----------------------------------------------------

// The text at each run of the editor's value-change procedure.
std::vector<std::string>& seenTexts() {
  static std::vector<std::string> texts;
  return texts;
}
void recordText(WSCbase* field) {
  const WSCvariant v = field->getProperty(_WSNlabelString());
  seenTexts().emplace_back(v.getString(), v.getLength());
}

struct PieceCase {
  const char* name;
  std::string character;  // bytes after the first piece's 255 - into bytes of 'x'
  size_t into;            // how far into them the first piece ends
};
void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }
class AppOpenPieces : public AppOpenTest, public ::testing::WithParamInterface<PieceCase> {};

// Each piece ends where a character of the whole text ends, by the codec's
// own lengths; the text is the file's.
TEST_P(AppOpenPieces, EachPieceEndsOnACharacterOfTheWholeText) {
  const PieceCase& c = GetParam();
  const std::string file = std::string(255 - c.into, 'x') + c.character + "yz" + std::string(300, 'w');
  ASSERT_TRUE(writeBytes(path("p.txt"), file));
  seenTexts().clear();
  newtext_000->addProcedureV("record", "record", recordText, WSEV_VALUE_CH);
  openFile("p.txt");
  ASSERT_EQ(editorBytes(), file);
  // The ends of the characters of the whole text.
  std::vector<bool> boundary(file.size() + 1, false);
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
  for (size_t at = 0; at <= file.size(); at += static_cast<size_t>(sjis::charLength(bytes + at, file.size() - at))) {
    boundary[at] = true;
    if (at == file.size()) break;
  }
  ASSERT_GE(seenTexts().size(), 2u);
  size_t before = 0;
  for (const std::string& t : seenTexts()) {
    ASSERT_EQ(t, file.substr(0, t.size())) << "not a prefix of the file";
    EXPECT_LE(t.size() - before, 255u);
    EXPECT_TRUE(boundary[t.size()]) << "a piece ends " << t.size() << " bytes in, inside a character";
    before = t.size();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Leads, AppOpenPieces,
    ::testing::Values(PieceCase{"Lead81EndsBefore", "\x81\x40", 0}, PieceCase{"Lead81EndsInside", "\x81\x40", 1},
                      PieceCase{"Lead81EndsAfter", "\x81\x40", 2}, PieceCase{"Lead9FEndsBefore", "\x9F\x40", 0},
                      PieceCase{"Lead9FEndsInside", "\x9F\x40", 1}, PieceCase{"Lead9FEndsAfter", "\x9F\x40", 2},
                      PieceCase{"LeadE0EndsBefore", "\xE0\x40", 0}, PieceCase{"LeadE0EndsInside", "\xE0\x40", 1},
                      PieceCase{"LeadE0EndsAfter", "\xE0\x40", 2}, PieceCase{"LeadFCEndsBefore", "\xFC\x40", 0},
                      PieceCase{"LeadFCEndsInside", "\xFC\x40", 1}, PieceCase{"LeadFCEndsAfter", "\xFC\x40", 2},
                      // 85 81 is no character: 85 stands alone and 81 40 is one.
                      PieceCase{"UndefinedPairEndsBefore", "\x85\x81\x40", 0},
                      PieceCase{"UndefinedPairEndsAfter85", "\x85\x81\x40", 1},
                      PieceCase{"UndefinedPairEndsAfter81", "\x85\x81\x40", 2},
                      PieceCase{"UndefinedPairEndsAfter40", "\x85\x81\x40", 3},
                      // A run of lead-range bytes: 81 81 is a character, then 81 40.
                      PieceCase{"LeadRunEndsInsideTheSecond", "\x81\x81\x81\x40", 3},
                      PieceCase{"LeadRunEndsAfterTheFirst", "\x81\x81\x81\x40", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a size past 4 GiB -------------------------------------------------------

// The editor is told the whole size at open: its room for the text is made
// at once, past 4 GiB (address space only; nothing of it is written). The
// file then fails at its hole, and the document stays.
TEST_F(AppOpenTest, SizeAtOpenPast4GiBReachesTheEditorWhole) {
  const unsigned long long size = (4ull << 30) + 0x1000;
  {
    void* probe = std::malloc(size + (64u << 20));  // room for the text, untouched
    const bool fits = probe != nullptr;
    std::free(probe);
    if (!fits) GTEST_SKIP() << "the machine cannot map 4 GiB more";
  }
  std::string head;
  while (head.size() < 128 * 1024) head += "line\r\n";
  const std::string file = path("sparse.txt").toStdString();
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  const int cut = ::ftruncate(fd, static_cast<off_t>(size));
  ::close(fd);
  if (cut != 0) GTEST_SKIP() << "the file system cannot hold a sparse file past 4 GiB";
  static long grownKb = -1;
  static long startKb = 0;
  grownKb = -1;
  startKb = vmSizeKb();
  newtext_000->addProcedureV("room", "room", [](WSCbase*) {
    if (grownKb < 0) grownKb = vmSizeKb() - startKb;
  }, WSEV_VALUE_CH);
  WPtextReadDefaults().checkFirst = false;  // the hole is met by the read itself, after the first appends
  answerFileDialog(QString::fromStdString(file));
  answerNext(u8"閉じる");
  newpull_000->execProcedureByName("open1");
  WPtextReadDefaults() = WPreadOptions();
  ASSERT_GE(grownKb, 0) << "nothing was appended";
  EXPECT_GE(static_cast<unsigned long long>(grownKb) * 1024, size) << "the room made was " << grownKb << " kB";
  EXPECT_TRUE(answeredDialogs().back().shows(u8"ファイルの読み込みに失敗しました！"));
  EXPECT_EQ(editorBytes(), "");
  EXPECT_EQ(text_update, 2);
}

}  // namespace
}  // namespace apptest
