// What the user picks or types reaches the disk as meant: a file name is
// never changed on its way from the file dialog, and the single-line fields
// hold one line whatever comes in.

#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QListWidget>
#include <QTemporaryDir>
#include <cstring>
#include <set>
#include <ostream>
#include <string>

#include "apphelpers.h"

namespace apptest {
namespace {

// ---- names in the file dialogs ----------------------------------------------------

struct OddName {
  // Each label starts the generated test name, which nameCaseName joins with the way, as in
  // "LeadingSpaceOpenPicked".
  const char* label;
  const char* name;  // the file the user means
  // The twin is written with "twin\r\n" before each case, and the test checks that it still holds
  // exactly that. A name that lost a space, or had its backslash turned into a slash, would land
  // on the twin instead.
  const char* twin;  // the plain file a changed name would hit
};
// Combined with each of the three ways, these three names make nine cases.
const OddName kOddNames[] = {
    {"LeadingSpace", " c.txt", "c.txt"},
    {"TrailingSpace", "b.txt ", "b.txt"},
    {"Backslash", "x\\y.txt", "x/y.txt"},
};

// kWayNames is indexed by static_cast<int> of a Way, so the two must keep the same order.
enum class Way { SaveAsFullPath, SaveAsName, OpenPicked };
const char* const kWayNames[] = {"SaveAsFullPath", "SaveAsName", "OpenPicked"};

using NameCase = std::tuple<OddName, Way>;
// Prints, for example, `" c.txt" by SaveAsName`, with the quotes so that a leading or trailing
// space can be seen.
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << '"' << std::get<0>(c).name << "\" by " << kWayNames[static_cast<int>(std::get<1>(c))];
}

// Each case gets its own temporary folder. SetUp also makes a subfolder "x" so that the Backslash
// twin "x/y.txt" has somewhere to be written.
class AppNames : public AppTest, public ::testing::WithParamInterface<NameCase> {
 protected:
  // An ASSERT that fails here ends the test before its body runs, so the body never works in a
  // missing folder.
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath("x"));
  }
  // The name goes in as UTF-8 with nothing trimmed or replaced, so its spaces and backslash reach
  // the path as the user typed them.
  QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
  QTemporaryDir dir_;
};

TEST_P(AppNames, TheFileUsedIsTheOneNamedAndItsTwinIsUntouched) {
  const auto& [odd, way] = GetParam();
  ASSERT_TRUE(writeBytes(path(odd.twin), "twin\r\n"));
  // Computed before the switch because it is compared with full_path afterwards; the title is
  // expected to carry the odd name unchanged.
  const std::string oddPath = sj(path(odd.name));
  const std::string title = sj((std::string("Velquist - ") + odd.name).c_str());

  switch (way) {
    // Here the whole path comes back from the dialog in one piece.
    case Way::SaveAsFullPath:
      typeIntoEditor("new");
      answerFileDialog(path(odd.name));
      newpull_000->execProcedureByName("save2");
      break;
    // The folder is set and confirmed with Return first. The name is then typed key by key, so
    // leading and trailing spaces pass through the field's own input handling.
    case Way::SaveAsName:
      typeIntoEditor("new");
      // An ASSERT inside the lambda only returns from the lambda; the dialog is then left for
      // answerWith to deal with.
      answerWith([&](QDialog* d) {
        auto* folder = d->findChild<QLineEdit*>("folder");
        auto* name = d->findChild<QLineEdit*>("fileName");
        ASSERT_TRUE(folder && name);
        folder->setText(dir_.path());
        QTest::keyClick(folder, Qt::Key_Return);
        name->clear();
        QTest::keyClicks(name, QString::fromUtf8(odd.name));
        QTest::keyClick(name, Qt::Key_Return);
      });
      newpull_000->execProcedureByName("save2");
      break;
    // The file is written with a CRLF ending so that the check on the editor's text can show how
    // the program reads it.
    case Way::OpenPicked:
      ASSERT_TRUE(writeBytes(path(odd.name), "picked\r\n"));
      answerWith([&](QDialog* d) {
        auto* folder = d->findChild<QLineEdit*>("folder");
        auto* list = d->findChild<QListWidget*>("list");
        ASSERT_TRUE(folder && list);
        folder->setText(dir_.path());
        QTest::keyClick(folder, Qt::Key_Return);
        // MatchExactly with exactly one hit makes sure that " c.txt" is picked, not its twin
        // "c.txt".
        const auto found = list->findItems(QString::fromUtf8(odd.name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        const QPoint at = list->visualItemRect(found.first()).center();
        // The single click selects the item and the double click accepts it, as a user would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
      });
      newpull_000->execProcedureByName("open1");
      break;
  }

  const bool opened = way == Way::OpenPicked;
  // A save writes "new" with no line end, and an open must leave the picked file's bytes alone.
  EXPECT_EQ(readBytes(path(odd.name)), opened ? "picked\r\n" : "new");
  EXPECT_EQ(readBytes(path(odd.twin)), "twin\r\n");
  // A CRLF read from disk shows in the editor as LF, so "picked\r\n" becomes "picked\n".
  EXPECT_EQ(editorBytes(), opened ? "picked\n" : "new");
  EXPECT_EQ(std::string(full_path.getString()), oddPath);
  EXPECT_EQ(titleBytes(), title);
  // Both a save and an open leave the document marked unchanged (0).
  EXPECT_EQ(text_update, 0);
}

std::string nameCaseName(const ::testing::TestParamInfo<NameCase>& info) {
  return std::string(std::get<0>(info.param).label) + kWayNames[static_cast<int>(std::get<1>(info.param))];
}

// Combine yields every (name, way) pair: 3 × 3 = 9 tests.
INSTANTIATE_TEST_SUITE_P(Cases, AppNames,
                         ::testing::Combine(::testing::ValuesIn(kOddNames),
                                            ::testing::Values(Way::SaveAsFullPath, Way::SaveAsName,
                                                              Way::OpenPicked)),
                         nameCaseName);

// ---- line breaks and blanks in the file dialog's name field --------------------

enum class Into { Pasted, Committed };
struct BrokenName {
  const char* label;
  // The text appended to "<dir>/nl.txt" before it enters the field.
  const char* comesIn;  // after the folder, "/" and the name
  Into way;
};
void PrintTo(const BrokenName& c, std::ostream* os) { *os << c.label; }

// A path copied with its line end: the file made is the name before the break,
// and nothing else is made.
class AppBrokenName : public AppTest, public ::testing::WithParamInterface<BrokenName> {};

TEST_P(AppBrokenName, TheLineEndIsNoPartOfTheName) {
  const BrokenName& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // For PastedLfThenMore this is "<dir>/nl.txt\nrest.txt".
  const QString in = dir.path() + "/nl.txt" + QString::fromUtf8(c.comesIn);
  typeIntoEditor("new");
  answerWith([&](QDialog* d) {
    auto* name = d->findChild<QLineEdit*>("fileName");
    ASSERT_TRUE(name);
    name->clear();
    // Ctrl+V goes through the clipboard, while a commit string goes in as an input method would
    // deliver it; the field must cut the text at the break in both cases.
    if (c.way == Into::Pasted) {
      QApplication::clipboard()->setText(in);
      QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    } else {
      QInputMethodEvent committed;
      committed.setCommitString(in);
      QApplication::sendEvent(name, &committed);
    }
    // Only the text before the first break is kept, so "rest.txt" is dropped as well.
    EXPECT_EQ(name->text(), dir.path() + "/nl.txt");
    QTest::keyClick(name, Qt::Key_Return);
  });
  newpull_000->execProcedureByName("save2");

  // Comparing the whole set catches any second file, such as one named with a CR or with
  // "rest.txt".
  EXPECT_EQ(namesIn(dir.path().toStdString()), std::set<std::string>{"nl.txt"});
  EXPECT_EQ(readBytes(dir.filePath("nl.txt")), "new");
  EXPECT_EQ(titleBytes(), "Velquist - nl.txt");
  EXPECT_EQ(std::string(full_path.getString()), sj(dir.filePath("nl.txt")));
}

INSTANTIATE_TEST_SUITE_P(Cases, AppBrokenName,
                         ::testing::Values(BrokenName{"PastedLf", "\n", Into::Pasted},
                                           BrokenName{"PastedCrLf", "\r\n", Into::Pasted},
                                           BrokenName{"PastedLfThenMore", "\nrest.txt", Into::Pasted},
                                           BrokenName{"CommittedCrLf", "\r\n", Into::Committed}),
                         [](const auto& info) { return std::string(info.param.label); });

// Blanks alone are no name: Enter and the save button leave the dialog open,
// and nothing is made.
TEST_F(AppTest, ANameOfBlanksIsNoName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  typeIntoEditor("new");
  const struct {
    const char* text;
    // Into(-1) is neither enumerator, so this entry falls to the last branch and is typed by keys.
    Into way;  // typed when neither
    const char* shown;
  } blanks[] = {{"   ", Into(-1), "   "}, {"\t ", Into::Pasted, "  "}, {u8"\u3000\u3000", Into::Committed, u8"\u3000\u3000"}};
  answerWith([&](QDialog* d) {
    auto* folder = d->findChild<QLineEdit*>("folder");
    auto* name = d->findChild<QLineEdit*>("fileName");
    ASSERT_TRUE(folder && name);
    folder->setText(dir.path());
    QTest::keyClick(folder, Qt::Key_Return);
    // Every blank is tried in the same dialog. After Enter and after the save button the dialog
    // must still be visible.
    for (const auto& blank : blanks) {
      SCOPED_TRACE(blank.text);
      name->clear();
      const QString text = QString::fromUtf8(blank.text);
      if (blank.way == Into::Pasted) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
      } else if (blank.way == Into::Committed) {
        QInputMethodEvent committed;
        committed.setCommitString(text);
        QApplication::sendEvent(name, &committed);
      } else {
        QTest::keyClicks(name, text);
      }
      EXPECT_EQ(name->text(), QString::fromUtf8(blank.shown));
      QTest::keyClick(name, Qt::Key_Return);
      EXPECT_TRUE(d->isVisible()) << "Enter";
      QTest::mouseClick(buttonLabelled(d, u8"保存"), Qt::LeftButton);
      EXPECT_TRUE(d->isVisible()) << "the save button";
    }
    // Only Cancel ends the dialog, so save2 returns without writing anything.
    QTest::mouseClick(buttonLabelled(d, u8"キャンセル"), Qt::LeftButton);
  });
  newpull_000->execProcedureByName("save2");

  EXPECT_TRUE(namesIn(dir.path().toStdString()).empty());
  EXPECT_EQ(titleBytes(), "Velquist");
  // Still 3, the state left by typing into a new document, because no save took place.
  EXPECT_EQ(text_update, 3);
}

// ---- undo of a paste in the search and replacement fields -------------------------

// Each step, and the field's text after it.
struct FieldStep {
  enum Kind { Type, MenuPaste, CtrlV, SelectAll, Undo, Redo } kind;
  const char* text;      // typed or pasted
  // Checked both in the Qt widget and in the program's own property, so that the two cannot drift
  // apart.
  const char* expected;  // the field afterwards
};
struct UndoCase {
  const char* name;
  std::vector<FieldStep> steps;
};
void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

using S = FieldStep;
// In CtrlVOfLinesThenTyping, "cd\r\nef" pastes as "cd" alone. Undo then goes "abcdgh" → "abcd" →
// "ab" → "", so the paste is one step, apart from the typing before and after it.
const UndoCase kUndoCases[] = {
    {"CtrlVAfterTypingOverASelection",
     {{S::Type, "ONE", "ONE"}, {S::MenuPaste, "X", "ONEX"}, {S::SelectAll, "", "ONEX"}, {S::Type, "TWO", "TWO"},
      {S::CtrlV, "cd", "TWOcd"}, {S::Undo, "", "TWO"}, {S::Undo, "", "ONEX"}, {S::Redo, "", "TWO"},
      {S::Redo, "", "TWOcd"}}},
    {"TheMenusPasteTheSame",
     {{S::Type, "ONE", "ONE"}, {S::MenuPaste, "X", "ONEX"}, {S::SelectAll, "", "ONEX"}, {S::Type, "TWO", "TWO"},
      {S::MenuPaste, "cd", "TWOcd"}, {S::Undo, "", "TWO"}}},
    {"CtrlVOfLinesThenTyping",
     {{S::Type, "ab", "ab"}, {S::CtrlV, "cd\r\nef", "abcd"}, {S::Type, "gh", "abcdgh"}, {S::Undo, "", "abcd"},
      {S::Undo, "", "ab"}, {S::Undo, "", ""}}},
    {"MenuPasteOfLinesThenTyping",
     {{S::Type, "ab", "ab"}, {S::MenuPaste, "cd\nef", "abcd"}, {S::Type, "gh", "abcdgh"}, {S::Undo, "", "abcd"},
      {S::Undo, "", "ab"}, {S::Undo, "", ""}}},
    {"CtrlVOverTheWholeText",
     {{S::Type, "abc", "abc"}, {S::SelectAll, "", "abc"}, {S::CtrlV, "X", "X"}, {S::Undo, "", "abc"}}},
};

// The context menu's paste, chosen while the menu is up.
void pasteFromMenu(QLineEdit* edit) {
  bool chosen = false;
  // The zero-time timer fires while the context menu is up. It picks the entry starting with the
  // paste label; any other menu is just closed.
  QTimer::singleShot(0, [&chosen] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions())
      if (a->text().startsWith(QString::fromUtf8("貼り付け"))) {
        chosen = true;
        // The menu is closed before the action fires, so the context-menu event returns and the
        // paste lands in the field as a step of its own.
        menu->close();
        a->trigger();
        return;
      }
    menu->close();
  });
  const QPoint at = edit->rect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
  QApplication::sendEvent(edit, &event);
  // Lets anything the paste queued reach the field before its text is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(chosen) << "no paste in the context menu";
}

class AppFieldUndo : public AppTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(AppFieldUndo, APasteIsAStepOfItsOwn) {
  typeIntoEditor("text");
  QLineEdit* edit = fieldEdit(newvifi_001);
  ASSERT_TRUE(edit->isEnabled());
  edit->setFocus();
  // Numbered from 1 in the trace.
  int n = 0;
  for (const FieldStep& step : GetParam().steps) {
    SCOPED_TRACE(testing::Message() << "step " << ++n);
    const QString text = QString::fromUtf8(step.text);
    switch (step.kind) {
      // keyClicks sends one key event per character, as typing would.
      case S::Type: QTest::keyClicks(edit, text); break;
      case S::MenuPaste:
        QApplication::clipboard()->setText(text);
        pasteFromMenu(edit);
        break;
      case S::CtrlV:
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        break;
      case S::SelectAll: QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier); break;
      case S::Undo: QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier); break;
      case S::Redo: QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier); break;
    }
    EXPECT_EQ(edit->text(), QString::fromUtf8(step.expected));
    EXPECT_EQ(textOf(newvifi_001), step.expected);
  }
}

// Each case is named after its name field, such as "CtrlVOverTheWholeText".
INSTANTIATE_TEST_SUITE_P(Cases, AppFieldUndo, ::testing::ValuesIn(kUndoCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- line breaks pasted into the search and replacement fields -------------------

struct PasteCase {
  const char* name;
  // Pasted because a line break or tab could not be typed by keys here.
  const char* search;       // pasted when it holds a line break, else typed
  const char* replacement;  // the same
  int count;
  const char* saved;  // the file after the replace and Save As
};
void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }

// The editor holds "ab\ncd\nab". "b\nc" goes in as "b", which matches twice, giving "aX\ncd\naX";
// the save then writes each LF as CRLF. A tab becomes a space, giving "x y".
const PasteCase kPasteCases[] = {
    // Copied from the editor, where lines end in LF: the search must not cross a line.
    {"SearchWithLf", "b\nc", "X", 2, "aX\r\ncd\r\naX"},
    {"SearchWithCrLf", "b\r\nc", "X", 2, "aX\r\ncd\r\naX"},
    {"ReplacementWithCrLf", "b", "x\r\ny", 2, "ax\r\ncd\r\nax"},
    {"BothWithCrLf", "b\r\nc\r\n", "x\r\ny\r\n", 2, "ax\r\ncd\r\nax"},
    {"TabInReplacement", "b", "x\ty", 2, "ax y\r\ncd\r\nax y"},
};

class AppPaste : public AppTest, public ::testing::WithParamInterface<PasteCase> {
 protected:
  // Texts holding CR, LF or tab go through Ctrl+V so that the field's paste handling is what gets
  // tested; all other texts are typed.
  static void enter(WSCbase* field, const char* text) {
    QLineEdit* edit = fieldEdit(field);
    edit->setFocus();
    if (std::strpbrk(text, "\r\n\t")) {
      QApplication::clipboard()->setText(QString::fromUtf8(text));
      QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
      QTest::keyClicks(edit, QString::fromUtf8(text));
    }
  }
};

TEST_P(AppPaste, OneLineGoesInAndTheSavedFileHoldsOnlyCrLfBreaks) {
  const PasteCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Return between the parts makes three editor lines, each ending in LF.
  typeIntoEditor("ab");
  QTest::keyClick(editorView(), Qt::Key_Return);
  typeIntoEditor("cd");
  QTest::keyClick(editorView(), Qt::Key_Return);
  typeIntoEditor("ab");
  enter(newvifi_000, c.search);
  enter(newvifi_001, c.replacement);
  // The replace button must be active, which needs the text and both strings to be non-empty.
  ASSERT_EQ(numberOf(newvbtn_000, _WSNdet()), 1);

  // Queued before the press because the count message is modal and would otherwise block.
  answerNext(u8"閉じる");
  pressReplace();
  EXPECT_EQ(textOf(newmess_004), sj((u8"置換件数は、" + std::to_string(c.count) + u8"件です！").c_str()));
  answerFileDialog(dir.filePath("out.txt"));
  newpull_000->execProcedureByName("save2");

  const std::string saved = readBytes(dir.filePath("out.txt"));
  EXPECT_EQ(saved, c.saved);
  // Every CR in the saved bytes must be followed by LF, which catches a pasted CR that slipped
  // through on its own.
  for (size_t i = 0; i < saved.size(); ++i)
    if (saved[i] == '\r') {
      EXPECT_TRUE(i + 1 < saved.size() && saved[i + 1] == '\n') << "lone CR at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AppPaste, ::testing::ValuesIn(kPasteCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apptest
