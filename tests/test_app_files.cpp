// Open, Save, Save As and New through the real dialogs: bytes on disk, the
// title, the document state and the path, failures that change nothing, and
// the prompt before unsaved text is discarded.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "apphelpers.h"
#include "faults.h"

namespace apptest {
namespace {

std::string lfText(std::string bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) out += bytes[i];
  return out;
}

class AppFiles : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
  }
  QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
  std::string sjPath(const char* name) const { return sj(path(name).toUtf8().constData()); }
  std::string titleFor(const char* name) const { return sj((std::string(u8"Velquist - ") + name).c_str()); }

  void openFile(const char* name) {
    answerFileDialog(path(name));
    newpull_000->execProcedureByName("open1");
  }
  void saveAs(const char* name) {
    answerFileDialog(path(name));
    newpull_000->execProcedureByName("save2");
  }

  QTemporaryDir dir_;
};

TEST_F(AppFiles, SaveAsWritesCrLfAndNamesTheWindow) {
  typeIntoEditor("a");
  QTest::keyClick(editorView(), Qt::Key_Return);
  typeIntoEditor("b");
  QTest::keyClick(editorView(), Qt::Key_Return);
  ASSERT_EQ(text_update, 3);
  saveAs("memo.txt");
  EXPECT_EQ(readBytes(path("memo.txt")), "a\r\nb\r\n");
  EXPECT_EQ(titleBytes(), titleFor("memo.txt"));
  EXPECT_EQ(WSQwidget(newwin000)->windowTitle(), QStringLiteral("Velquist - memo.txt"));
  EXPECT_EQ(text_update, 0);
  EXPECT_EQ(std::string(full_path.getString()), sjPath("memo.txt"));
  EXPECT_TRUE(wasAnswered(0, newfile_001));
}

TEST_F(AppFiles, SaveButtonOfANewDocumentAsksForAName) {
  typeIntoEditor("x");
  answerFileDialog(path("tool.txt"));
  QTest::mouseClick(WSQwidget(newvfbt_002), Qt::LeftButton);
  EXPECT_EQ(readBytes(path("tool.txt")), "x");
  EXPECT_EQ(text_update, 0);
  EXPECT_EQ(titleBytes(), titleFor("tool.txt"));
}

struct FileCase {
  const char* name;
  std::string bytes;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }
class AppOpen : public AppFiles, public ::testing::WithParamInterface<FileCase> {};

TEST_P(AppOpen, EditorHoldsLfTextAndResaveGivesTheSameBytes) {
  const FileCase& c = GetParam();
  ASSERT_TRUE(writeBytes(path("in.txt"), c.bytes));
  openFile("in.txt");
  EXPECT_EQ(editorBytes(), lfText(c.bytes));
  EXPECT_EQ(text_update, 0);
  EXPECT_EQ(titleBytes(), titleFor("in.txt"));
  EXPECT_EQ(std::string(full_path.getString()), sjPath("in.txt"));
  const std::string held = editorBytes();
  QCoreApplication::processEvents();  // the view catches up before the next event
  EXPECT_EQ(editorView()->shownText(), sjis::decode(held.data(), held.size()));
  // Inputs usable after any Open; the button needs text and both strings.
  EXPECT_EQ(numberOf(newvlab_000, _WSNemboss()), 0);
  EXPECT_EQ(numberOf(newvifi_000, _WSNdet()), 1);
  EXPECT_EQ(numberOf(newvifi_001, _WSNdet()), 1);
  EXPECT_EQ(numberOf(newvbtn_000, _WSNdet()), 0);
  saveAs("out.txt");
  EXPECT_TRUE(readBytes(path("out.txt")) == c.bytes) << "re-saved bytes differ";
}

std::string longLineAcross255() {
  std::string s(254, 'x');
  s += "\x83\x41";  // its lead byte is the 255th byte
  s += "tail\r\n";
  for (int i = 0; i < 300; ++i) s += (i % 2) ? "\x93\xFA" : "a";  // a line of many pieces
  s += "\r\n";
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Files, AppOpen,
    ::testing::Values(FileCase{"JapaneseCrLf", sj(u8"日本語のテキスト\r\n二行目\r\n")},
                      FileCase{"InvalidBytes", std::string("a\x81\r\n\x80\xFD\xFF\xA0z\r\n") + "\xFA\x4A\r\n"},
                      FileCase{"LoneCr", "a\rb\r\n\r\r\n"},
                      FileCase{"DoubleByteAcross255", longLineAcross255()},
                      FileCase{"NoFinalLf", sj(u8"最後の行\r\nend")},
                      FileCase{"Empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Open appends the file in pieces; a piece must never end inside a character, or the
// editor would for a moment hold (and show) a lone lead byte.
std::vector<std::string>& appendedTexts() {
  static std::vector<std::string> texts;
  return texts;
}
void recordText(WSCbase* field) {
  const WSCvariant v = field->getProperty(_WSNlabelString());
  appendedTexts().emplace_back(v.getString(), v.getLength());
}

TEST_F(AppFiles, EveryPieceOpenReadsEndsOnACharacterBoundary) {
  ASSERT_TRUE(writeBytes(path("in.txt"), longLineAcross255()));
  newtext_000->addProcedureV("record", "record", recordText, WSEV_VALUE_CH);
  openFile("in.txt");
  ASSERT_GT(appendedTexts().size(), 2u);
  for (const std::string& t : appendedTexts()) {
    const QString shown = sjis::decode(t.data(), t.size());
    EXPECT_FALSE(shown.endsWith(QChar(sjis::kPlaceholderBase + 0x83)) || shown.endsWith(QChar(sjis::kPlaceholderBase + 0x93)))
        << "a piece ends on a lone lead byte after " << t.size() << " bytes";
  }
  EXPECT_EQ(appendedTexts().back(), lfText(longLineAcross255()));
}

// The sizes of the editor's text at each run of its value-change procedure.
std::vector<size_t>& textSizes() {
  static std::vector<size_t> sizes;
  return sizes;
}
void recordSize(WSCbase* field) { textSizes().push_back(field->getProperty(_WSNlabelString()).getLength()); }

// Many short lines: the appends follow the bytes, not the lines, each piece
// at most 255 bytes.
TEST_F(AppFiles, ManyEmptyLinesOpenInPiecesOfUpTo255Bytes) {
  const size_t lines = 1000000;
  std::string disk;
  for (size_t i = 0; i < lines; ++i) disk += "\r\n";
  ASSERT_TRUE(writeBytes(path("empty.txt"), disk));
  textSizes().clear();
  newtext_000->addProcedureV("size", "size", recordSize, WSEV_VALUE_CH);
  openFile("empty.txt");
  EXPECT_EQ(text_update, 0);
  EXPECT_TRUE(editorBytes() == std::string(lines, '\n'));
  ASSERT_FALSE(textSizes().empty());
  EXPECT_LE(textSizes().size(), lines / 255 + 2);
  for (size_t i = 1; i < textSizes().size(); ++i) ASSERT_LE(textSizes()[i] - textSizes()[i - 1], 255u);
}

// What another program appends once the file is open does not reach the
// editor: the open ends with the bytes the file held when it was opened.
std::string growingPath;
void growFile(WSCbase*) {
  if (growingPath.empty()) return;
  std::string more;
  for (int i = 0; i < 100000; ++i) more += "grown\r\n";
  FILE* f = std::fopen(growingPath.c_str(), "ab");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fwrite(more.data(), 1, more.size(), f), more.size());
  std::fclose(f);
  growingPath.clear();  // once, at the first append
}

TEST_F(AppFiles, FileThatGrowsDuringTheOpenGivesWhatItHeldAtOpen) {
  std::string disk;
  for (int i = 0; i < 20000; ++i) disk += "line\r\n";
  ASSERT_TRUE(writeBytes(path("log.txt"), disk));
  growingPath = path("log.txt").toStdString();
  newtext_000->addProcedureV("grow", "grow", growFile, WSEV_VALUE_CH);
  openFile("log.txt");
  ASSERT_TRUE(growingPath.empty()) << "the file was not grown";
  EXPECT_GT(readBytes(path("log.txt")).size(), disk.size());
  EXPECT_EQ(text_update, 0);
  EXPECT_TRUE(editorBytes() == lfText(disk)) << editorBytes().size() << " bytes in the editor";
}

// Numbers the moments a dialog hides and the editor is painted.
class PaintOrder : public QObject {
 public:
  int seq = 0, dialogHidden = 0, editorPainted = 0, paintedAtFirstAppend = -1;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Hide && qobject_cast<QDialog*>(o)) dialogHidden = ++seq;
    if (e->type() == QEvent::Paint && o == editorView()->viewport()) editorPainted = ++seq;
    return false;
  }
};
PaintOrder* paintOrder = nullptr;
void notePaintAtFirstAppend(WSCbase*) {
  if (paintOrder && paintOrder->paintedAtFirstAppend < 0) paintOrder->paintedAtFirstAppend = paintOrder->editorPainted;
}

// A long open does not leave the closed file dialog's image on the window:
// what it covered is painted before the file is read.
TEST_F(AppFiles, WindowIsPaintedAgainBeforeTheFileIsRead) {
  ASSERT_TRUE(writeBytes(path("in.txt"), "text\r\n"));
  WSQwidget(newwin000)->show();
  QCoreApplication::processEvents();
  PaintOrder order;
  paintOrder = &order;
  qApp->installEventFilter(&order);
  newtext_000->addProcedureV("paint", "paint", notePaintAtFirstAppend, WSEV_VALUE_CH);
  openFile("in.txt");
  qApp->removeEventFilter(&order);
  paintOrder = nullptr;
  ASSERT_GT(order.dialogHidden, 0);
  EXPECT_GT(order.paintedAtFirstAppend, order.dialogHidden) << "the editor was not painted between the dialog and the read";
}

TEST_F(AppFiles, LfOnlyFileIsSavedWithCrLf) {
  ASSERT_TRUE(writeBytes(path("unix.txt"), sj(u8"一行目\n二行目\n")));
  openFile("unix.txt");
  saveAs("windows.txt");
  EXPECT_EQ(readBytes(path("windows.txt")), sj(u8"一行目\r\n二行目\r\n"));
}

// A document opened from a.txt, unchanged.
class AppOpened : public AppFiles {
 protected:
  void SetUp() override {
    AppFiles::SetUp();
    ASSERT_TRUE(writeBytes(path("a.txt"), "hello\r\n"));
    openFile("a.txt");
    ASSERT_EQ(editorBytes(), "hello\n");
    answers().answered.clear();
  }
  void expectUnchanged() {
    EXPECT_EQ(editorBytes(), "hello\n");
    EXPECT_EQ(text_update, 0);
    EXPECT_EQ(std::string(full_path.getString()), sjPath("a.txt"));
    EXPECT_EQ(titleBytes(), titleFor("a.txt"));
  }
};

TEST_F(AppOpened, FileWithANulByteIsRefused) {
  ASSERT_TRUE(writeBytes(path("nul.txt"), std::string("ab\0cd\r\n", 7)));
  answerFileDialog(path("nul.txt"));
  answerNext(u8"閉じる");
  newpull_000->execProcedureByName("open1");
  ASSERT_EQ(answeredDialogs().size(), 2u);
  EXPECT_TRUE(wasAnswered(1, newmess_003));
  EXPECT_TRUE(answeredDialogs()[1].shows(u8"ファイルの読み込みに失敗しました！"));
  expectUnchanged();
}

TEST_F(AppOpened, FolderInPlaceOfTheChosenFileIsRefused) {
  // The chosen file turns into a folder before it is read.
  ASSERT_TRUE(writeBytes(path("gone.txt"), "x"));
  answerFileDialog(path("gone.txt"), [this] {
    QFile::remove(path("gone.txt"));
    QDir().mkdir(path("gone.txt"));
  });
  answerNext(u8"閉じる");
  newpull_000->execProcedureByName("open1");
  ASSERT_EQ(answeredDialogs().size(), 2u);
  EXPECT_TRUE(answeredDialogs()[1].shows(u8"ファイルの読み込みに失敗しました！"));
  expectUnchanged();
}

TEST_F(AppOpened, SaveToADeviceReportsAndStaysEdited) {
  full_path = "/dev/full";
  text_update = 1;
  answerNext(u8"閉じる");
  newpull_000->execProcedureByName("save1");
  ASSERT_EQ(answeredDialogs().size(), 1u);
  EXPECT_TRUE(wasAnswered(0, newmess_002));
  EXPECT_TRUE(answeredDialogs()[0].shows(u8"ファイルの保存に失敗しました！"));
  EXPECT_EQ(text_update, 1);
  EXPECT_EQ(titleBytes(), titleFor("a.txt"));
}

// ---- a chosen file that cannot be written or read ------------------------------

ino_t inodeOf(const QString& path) {
  struct stat st;
  return ::stat(path.toUtf8().constData(), &st) == 0 ? st.st_ino : 0;
}

struct FaultCase {
  const char* name;
  const char* command;  // "save2" or "open1"
  const char* chosen;   // typed into the file dialog, in the test folder
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
class AppFileFault : public AppOpened, public ::testing::WithParamInterface<FaultCase> {};

// The program's own message follows at once (a FIFO never makes it wait),
// and nothing else changes: Save still writes the file the title names.
TEST_P(AppFileFault, MessageAndNothingChanged) {
  const FaultCase& c = GetParam();
  ASSERT_EQ(::mkfifo(path("fifo").toUtf8().constData(), 0600), 0);
  const bool save = std::string(c.command) == "save2";
  if (save) {
    cursorToStart(editorView());
    typeIntoEditor("X");
  }
  answerFileDialog(path(c.chosen));
  answerNext(u8"閉じる");
  ::alarm(30);  // a blocked open ends the test instead of hanging it
  newpull_000->execProcedureByName(c.command);
  ::alarm(0);
  ASSERT_EQ(answeredDialogs().size(), 2u);
  EXPECT_TRUE(wasAnswered(1, save ? newmess_002 : newmess_003));
  EXPECT_TRUE(answeredDialogs()[1].shows(save ? u8"ファイルの保存に失敗しました！" : u8"ファイルの読み込みに失敗しました！"));
  EXPECT_EQ(readBytes(path("a.txt")), "hello\r\n");
  EXPECT_FALSE(QFileInfo::exists(path("missing")));
  if (!save) {
    expectUnchanged();
    return;
  }
  EXPECT_EQ(editorBytes(), "Xhello\n");
  EXPECT_EQ(text_update, 1);
  EXPECT_EQ(titleBytes(), titleFor("a.txt"));
  EXPECT_EQ(std::string(full_path.getString()), sjPath("a.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AppFileFault,
                         ::testing::Values(FaultCase{"SaveAsInAMissingFolder", "save2", "missing/new.txt"},
                                           FaultCase{"SaveAsOntoAFifoWithoutReader", "save2", "fifo"},
                                           FaultCase{"OpenInAMissingFolder", "open1", "missing/a.txt"},
                                           FaultCase{"OpenAFifo", "open1", "fifo"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file written in place (its folder cannot change, or it has another
// name) on a disk that fills up: the message, the old bytes on the same
// inode, the document still edited. A text that fits is then saved in place.
TEST_F(AppFiles, InPlaceSaveOnAFullDiskKeepsTheFile) {
  Faults faults;
  if (!faults.mountSmallDisk(path("disk").toStdString(), "1m")) GTEST_SKIP() << faults.why();
  std::string old;
  for (int i = 0; old.size() < 300 * 1024; ++i) old += "old line " + std::to_string(i) + "\r\n";
  const std::string big(2 * 1024 * 1024, 'b');
  struct Case {
    const char* folder;
    bool immutable;  // else a second hard link
  };
  for (const Case& c : {Case{"disk/locked", true}, Case{"disk/linked", false}}) {
    SCOPED_TRACE(c.folder);
    ASSERT_TRUE(QDir().mkpath(path(c.folder)));
    const QString doc = path(c.folder) + "/doc.txt";
    ASSERT_TRUE(writeBytes(doc, old));
    if (c.immutable) {
      ASSERT_TRUE(faults.makeImmutable(path(c.folder).toStdString())) << faults.why();
    } else {
      ASSERT_EQ(::link(doc.toUtf8().constData(), (path(c.folder) + "/other").toUtf8().constData()), 0);
    }
    const ino_t inode = inodeOf(doc);
    answers().answered.clear();
    openFile((std::string(c.folder) + "/doc.txt").c_str());
    newtext_000->setProperty(_WSNlabelString(), WSCvariant(big.c_str()));
    ASSERT_EQ(text_update, 1);

    answerNext(u8"閉じる");
    newpull_000->execProcedureByName("save1");
    ASSERT_EQ(answeredDialogs().size(), 2u);
    EXPECT_TRUE(answeredDialogs()[1].shows(u8"ファイルの保存に失敗しました！"));
    EXPECT_TRUE(readBytes(doc) == old) << "old bytes changed";
    EXPECT_EQ(inodeOf(doc), inode);
    EXPECT_EQ(text_update, 1);
    EXPECT_EQ(titleBytes(), titleFor("doc.txt"));

    newtext_000->setProperty(_WSNlabelString(), WSCvariant("short\ntext"));
    newpull_000->execProcedureByName("save1");
    EXPECT_EQ(answeredDialogs().size(), 2u) << "no message";
    EXPECT_EQ(readBytes(doc), "short\r\ntext");
    EXPECT_EQ(inodeOf(doc), inode);
    if (!c.immutable) {
      EXPECT_EQ(readBytes(path(c.folder) + "/other"), "short\r\ntext");
    }
    EXPECT_EQ(text_update, 0);
    faults.undoImmutable();
  }
}

// The home folder, where the file dialogs start, is named with a character
// Shift_JIS cannot hold. Nothing is read or written, not even the file of
// the neighbouring folder that "?" would name.
class AppForeignHome : public AppFiles {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir().mkpath(path("jürgen")));
    ASSERT_TRUE(QDir().mkpath(path("j?rgen")));
    ASSERT_TRUE(writeBytes(path("jürgen/memo.txt"), "old\r\n"));
    ASSERT_TRUE(writeBytes(path("j?rgen/memo.txt"), "other\r\n"));
    ::setenv("HOME", path("jürgen").toUtf8().constData(), 1);
    AppFiles::SetUp();
  }
};

TEST_F(AppForeignHome, OpenAndSaveAsFailWithTheirMessages) {
  answerFileDialog(QStringLiteral("memo.txt"));
  answerNext(u8"閉じる");
  newpull_000->execProcedureByName("open1");
  ASSERT_EQ(answeredDialogs().size(), 2u);
  EXPECT_TRUE(answeredDialogs()[1].shows(u8"ファイルの読み込みに失敗しました！"));
  EXPECT_EQ(editorBytes(), "");
  EXPECT_EQ(text_update, 2);

  typeIntoEditor("new");
  answerFileDialog(QStringLiteral("memo.txt"));
  answerNext(u8"閉じる");
  newpull_000->execProcedureByName("save2");
  ASSERT_EQ(answeredDialogs().size(), 4u);
  EXPECT_TRUE(answeredDialogs()[3].shows(u8"ファイルの保存に失敗しました！"));
  EXPECT_EQ(text_update, 3);
  EXPECT_EQ(titleBytes(), "Velquist");
  EXPECT_EQ(readBytes(path("jürgen/memo.txt")), "old\r\n");
  EXPECT_EQ(readBytes(path("j?rgen/memo.txt")), "other\r\n");
  EXPECT_EQ(QDir(path("jürgen")).entryList(QDir::Files), QStringList{"memo.txt"});
  EXPECT_EQ(QDir(path("j?rgen")).entryList(QDir::Files), QStringList{"memo.txt"});
}

// ---- the prompt before unsaved text is discarded ---------------------------------

enum Reply { Yes, No, Cancel, CloseBox };
struct PromptCase {
  int state;  // 1: a.txt opened and edited; 3: new text typed
  bool open;  // Open, else New
  Reply reply;
};
void PrintTo(const PromptCase& c, std::ostream* os) {
  static const char* replies[] = {"Yes", "No", "Cancel", "CloseBox"};
  *os << (c.open ? "Open" : "New") << " in state " << c.state << ", answered " << replies[c.reply];
}
class AppPrompt : public AppFiles, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(AppPrompt, AnswersDecideWhatHappens) {
  const PromptCase& c = GetParam();
  ASSERT_TRUE(writeBytes(path("a.txt"), "orig\r\n"));
  ASSERT_TRUE(writeBytes(path("b.txt"), "bee\r\n"));
  if (c.state == 1) {
    openFile("a.txt");
    cursorToStart(editorView());
  }
  typeIntoEditor("Z");
  ASSERT_EQ(text_update, c.state);
  const std::string text = editorBytes();
  const std::string title = titleBytes();
  answers().answered.clear();

  switch (c.reply) {
    case Yes: answerNext(u8"はい"); break;
    case No: answerNext(u8"いいえ"); break;
    case Cancel: answerNext(u8"キャンセル"); break;
    case CloseBox: answerCloseBox(); break;
  }
  const bool goesOn = c.reply == Yes || c.reply == No;
  if (c.reply == Yes && c.state == 3) answerFileDialog(path("saved.txt"));
  if (goesOn && c.open) answerFileDialog(path("b.txt"));
  newpull_000->execProcedureByName(c.open ? "open1" : "new1");

  ASSERT_FALSE(answeredDialogs().empty());
  EXPECT_TRUE(wasAnswered(0, c.state == 1 ? newmess_000 : newmess_001));
  // What was saved.
  EXPECT_EQ(readBytes(path("a.txt")), c.state == 1 && c.reply == Yes ? "Zorig\r\n" : "orig\r\n");
  EXPECT_EQ(readBytes(path("saved.txt")), c.state == 3 && c.reply == Yes ? "Z" : "<missing>");
  // What the window holds now.
  if (!goesOn) {
    EXPECT_EQ(editorBytes(), text);
    EXPECT_EQ(text_update, c.state);
    EXPECT_EQ(titleBytes(), title);
  } else if (c.open) {
    EXPECT_EQ(editorBytes(), "bee\n");
    EXPECT_EQ(text_update, 0);
    EXPECT_EQ(titleBytes(), titleFor("b.txt"));
    EXPECT_EQ(std::string(full_path.getString()), sjPath("b.txt"));
  } else {
    EXPECT_EQ(editorBytes(), "");
    EXPECT_EQ(text_update, 2);
    EXPECT_EQ(titleBytes(), "Velquist");
    EXPECT_EQ(numberOf(newvlab_000, _WSNemboss()), 1);
    EXPECT_EQ(numberOf(newvifi_000, _WSNdet()), 0);
    EXPECT_EQ(stringOf(newvifi_001, _WSNbackColor()), "#c8c8c8");
    EXPECT_EQ(numberOf(newvbtn_000, _WSNdet()), 0);
  }
}

std::vector<PromptCase> allPromptCases() {
  std::vector<PromptCase> cases;
  for (int state : {1, 3})
    for (bool open : {false, true})
      for (Reply r : {Yes, No, Cancel, CloseBox}) cases.push_back({state, open, r});
  return cases;
}

std::string promptCaseName(const ::testing::TestParamInfo<PromptCase>& info) {
  static const char* replies[] = {"Yes", "No", "Cancel", "CloseBox"};
  return std::string(info.param.open ? "Open" : "New") + "_state" + std::to_string(info.param.state) + "_" +
         replies[info.param.reply];
}

INSTANTIATE_TEST_SUITE_P(Cases, AppPrompt, ::testing::ValuesIn(allPromptCases()), promptCaseName);

}  // namespace
}  // namespace apptest
