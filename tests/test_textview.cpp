// The text field's view, driven through real events on the real widget: keys, mouse, input
// method, clipboard and drops. After every step the field's bytes, the caret and what the view
// shows must agree.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "WSCmainWindow.h"
#include "WSCtextField.h"
#include "WSDappDev.h"
#include "looks_qt.h"
#include "sjiscodec_qt.h"
#include "support.h"
#include "textmodel.h"
#include "textview_qt.h"

namespace {

using namespace support;

// Counts the field's value-change callbacks. SetUp and set() zero it, so each test counts only the
// edits it makes after its own set.
int valueChanges = 0;
void countChange(WSCbase*) { ++valueChanges; }

// Each test gets a fresh 640 by 480 main window that holds a 400 by 300 text field, shown and
// active, with the field's view focused. TearDown destroys the window. The field is made with the
// window as its parent, and the fixture never deletes it itself.
class TextView : public ::testing::Test {
 protected:
  // Starts the toolkit once for the suite, before any SetUp makes a window.
  static void SetUpTestSuite() { startToolkit(); }

  // The steps run in a set order. The callback is registered before the window shows, the test
  // stops unless the window becomes active, and the view takes focus so that QTest key events
  // reach it.
  void SetUp() override {
    valueChanges = 0;
    window_ = std::make_unique<WSCmainWindow>(nullptr, "testwin000");
    window_->initialize();
    window_->setPropertyV(_WSNwidth(), (unsigned short)640);
    window_->setPropertyV(_WSNheight(), (unsigned short)480);
    field_ = new WSCtextField(window_.get(), "newtext_000");
    field_->initialize();
    field_->setPropertyV(_WSNwidth(), (unsigned short)400);
    field_->setPropertyV(_WSNheight(), (unsigned short)300);
    field_->setPropertyV(_WSNvis(), (unsigned char)1);
    // Every WSEV_VALUE_CH event on the field calls countChange, and that is what valueChanges
    // measures.
    field_->addProcedureV("changed", "changed", countChange, WSEV_VALUE_CH);
    window_->setVisible(1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(WSQwidget(window_.get())));
    // The field's widget must be a WSQtextView. Any other type casts to null, and the assertion
    // ends the test.
    view_ = dynamic_cast<WSQtextView*>(WSQwidget(field_));
    ASSERT_NE(view_, nullptr);
    view_->setFocus();
    // A notice left visible by an earlier test would make the refusal tests' QToolTip::isVisible
    // check pass without cause.
    QToolTip::hideText();
  }
  void TearDown() override { window_.reset(); }

  // A set by the program also fires a value change, as the count of 1 after a whole-text set in
  // the in-place test shows. The counter is zeroed after the set so it is not counted.
  void set(const std::string& bytes) {
    field_->setProperty(_WSNlabelString(), WSCvariant(bytes));
    valueChanges = 0;
  }
  std::string bytes() const { return textOf(field_); }
  // The field's bytes, as the view shows them, and the caret where expected.
  void expectShown(const std::string& expected, size_t caret, const std::string& context = "") {
    // The context string goes into each of the three failure messages, so the check that failed
    // can be told apart inside a loop.
    EXPECT_EQ(bytes(), expected) << context;
    // What the view shows must be the decoding of the field's bytes.
    EXPECT_EQ(view_->shownText(), decoded(expected)) << context;
    EXPECT_EQ(view_->cursorPosition(), caret) << context;
  }
  // Sends a full press and release of one key. The int is cast to Qt::Key so that tables of plain
  // key codes can be passed.
  void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(view_, Qt::Key(k), mods); }
  // Sends a single KeyPress with key code 0 and the text attached, and no release. Any string,
  // even characters that no key produces, arrives as typed text in one event.
  void typeText(const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(view_, &press);
  }
  // The replace range follows QInputMethodEvent: replaceFrom is relative to the caret, so -1 with
  // length 1 replaces the character before it.
  void commit(const QString& text, int replaceFrom = 0, int replaceLength = 0) {
    QInputMethodEvent e;
    e.setCommitString(text, replaceFrom, replaceLength);
    QApplication::sendEvent(view_, &e);
  }
  // The drag-enter goes first so the viewport sees the drag before the drop. The caller keeps
  // ownership of the mime data for both events.
  void drop(QMimeData* mime, const QPoint& at) {
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view_->viewport(), &enter);
    QDropEvent dropped(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view_->viewport(), &dropped);
  }
  // Returns the centre of the caret rectangle at an offset, so a click or a drop there lands at
  // that offset.
  QPoint pointOf(size_t offset) const { return view_->caretRectAt(offset).center(); }

  std::unique_ptr<WSCmainWindow> window_;
  WSCtextField* field_ = nullptr;
  WSQtextView* view_ = nullptr;
};

// ASCII, two double-byte characters, 0xFA4A (a character cp932 also codes as 0x8754), an
// invalid byte 0x80, and a lone lead byte 0x81 at the end of the first line.
const std::string kFixture = "ab" + sj("日本") + "\xFA\x4A" "\x80" "c\x81\n" "xyz";
// Offsets:                    0  2            6          8      9 10  11    12

struct Key {
  int key;
  Qt::KeyboardModifiers mods;
};
// The caret is put at start and the keys are pressed in order. Then typed is sent as one key click
// per character, and the bytes and caret must equal expected and caret.
struct EditCase {
  const char* name;
  size_t start;
  std::vector<Key> keys;
  QString typed;  // typed after the keys
  std::string expected;
  size_t caret;
};
// gtest prints each parameter by its name.
std::ostream& operator<<(std::ostream& os, const EditCase& c) { return os << c.name; }

const Qt::KeyboardModifiers kShift = Qt::ShiftModifier, kCtrl = Qt::ControlModifier, kNone = Qt::NoModifier;

class Editing : public TextView, public ::testing::WithParamInterface<EditCase> {};

TEST_P(Editing, KeysChangeTheBytesAndTheViewAlike) {
  const EditCase& c = GetParam();
  set(kFixture);
  // An offset inside a character snaps back to that character's start, as the megabyte test shows.
  // So start 3, inside 日, begins EndAndHomeStayInTheirLine at 2.
  view_->setCursorPosition(c.start);
  for (const Key& k : c.keys) key(k.key, k.mods);
  // keyClicks sends a press and release per character, unlike typeText's single event.
  if (!c.typed.isEmpty()) QTest::keyClicks(view_, c.typed);
  expectShown(c.expected, c.caret);
}

// Traced on kFixture: from 11, after the lone lead byte 0x81 and before the LF, Backspace removes
// byte 10 and leaves the caret at 10. Typing A there instead makes 0x81 0x41 one character, with
// the caret at 12. Down from 1 keeps the column and lands at 13, one past the second line's start
// at 12. The generator names each test by its case, so the names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, Editing,
    ::testing::Values(
        EditCase{"RightStepsOverDoubleByteCharacters", 2, {{Qt::Key_Right, kNone}, {Qt::Key_Right, kNone}}, "",
                 kFixture, 6},
        EditCase{"LeftStepsOverTheDoubleCodedCharacter", 8, {{Qt::Key_Left, kNone}}, "", kFixture, 6},
        EditCase{"BackspaceTakesADoubleCodedCharacterWhole", 8, {{Qt::Key_Backspace, kNone}}, "",
                 "ab" + sj("日本") + "\x80" "c\x81\n" "xyz", 6},
        EditCase{"DeleteTakesOneInvalidByte", 8, {{Qt::Key_Delete, kNone}}, "",
                 "ab" + sj("日本") + "\xFA\x4A" "c\x81\n" "xyz", 8},
        EditCase{"BackspaceTakesALoneLeadByteAtTheLineEnd", 11, {{Qt::Key_Backspace, kNone}}, "",
                 "ab" + sj("日本") + "\xFA\x4A" "\x80" "c\n" "xyz", 10},
        EditCase{"ALetterTypedAfterALoneLeadByteJoinsIt", 11, {}, "A",
                 "ab" + sj("日本") + "\xFA\x4A" "\x80" "c\x81" "A\n" "xyz", 12},
        EditCase{"ShiftEnterBreaksTheLineWithLF", 2, {{Qt::Key_Return, kShift}}, "",
                 "ab\n" + sj("日本") + "\xFA\x4A" "\x80" "c\x81\n" "xyz", 3},
        EditCase{"CtrlEnterAndKeypadEnterBreakTheLineToo", 2, {{Qt::Key_Return, kCtrl}, {Qt::Key_Enter, Qt::KeypadModifier}},
                 "", "ab\n\n" + sj("日本") + "\xFA\x4A" "\x80" "c\x81\n" "xyz", 4},
        EditCase{"ReturnAndTab", 14, {{Qt::Key_Return, kNone}, {Qt::Key_Tab, kNone}}, "",
                 kFixture.substr(0, 14) + "\n\t" "z", 16},
        EditCase{"LeftFromALineStartGoesBeforeItsLF", 12, {{Qt::Key_Left, kNone}}, "", kFixture, 11},
        EditCase{"EndAndHomeStayInTheirLine", 3, {{Qt::Key_End, kNone}}, "", kFixture, 11},
        EditCase{"CtrlEndAndCtrlHome", 3, {{Qt::Key_End, kCtrl}, {Qt::Key_Home, kCtrl}}, "", kFixture, 0},
        EditCase{"DownFromTheFirstLine", 1, {{Qt::Key_Down, kNone}}, "", kFixture, 13},
        EditCase{"ShiftRightSelectsAndTypingReplaces", 2, {{Qt::Key_Right, kShift}}, "z",
                 "abz" + sj("本") + "\xFA\x4A" "\x80" "c\x81\n" "xyz", 3},
        EditCase{"ShiftHomeSelectsToTheLineStart", 6, {{Qt::Key_Home, kShift}, {Qt::Key_Delete, kNone}}, "",
                 "\xFA\x4A" "\x80" "c\x81\n" "xyz", 0},
        EditCase{"CtrlAThenBackspaceEmpties", 5, {{Qt::Key_A, kCtrl}, {Qt::Key_Backspace, kNone}}, "", "", 0},
        EditCase{"PageDownGoesToTheLastLine", 0, {{Qt::Key_PageDown, kNone}}, "", kFixture, 12}),
    [](const auto& info) { return std::string(info.param.name); });

// In "alpha beta\n" followed by 漢字かな, beta runs from 6 to 9 and the LF is at 10. 漢 takes 11-12 and
// 字 13-14, so a double click at 13 selects only the two kanji and stops before the kana at 15.
TEST_F(TextView, AClickPutsTheCaretAndADoubleClickSelectsAWord) {
  set("alpha beta\n" + sj("漢字かな"));
  QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(7));
  EXPECT_EQ(view_->cursorPosition(), 7u);
  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(7));
  EXPECT_EQ(view_->selectedBytes(), "beta");
  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(13));
  EXPECT_EQ(view_->selectedBytes(), sj("漢字"));
  // A drag selects from the press to the release.
  QTest::mousePress(view_->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(0));
  // The move carries the held left button in its buttons, so the view treats it as a drag from the
  // press at offset 0 to offset 5.
  QMouseEvent move(QEvent::MouseMove, pointOf(5), view_->viewport()->mapToGlobal(pointOf(5)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view_->viewport(), &move);
  QTest::mouseRelease(view_->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(5));
  EXPECT_EQ(view_->selectedBytes(), "alpha");
}

// ---- refusals ---------------------------------------------------------------------------

struct Refusal {
  const char* name;
  const char* text;   // UTF-8
  const char* named;  // what the notice names
};
std::ostream& operator<<(std::ostream& os, const Refusal& r) { return os << r.name; }

// Each text holds at least one character the field refuses. The named field lists the refused
// characters in order, so the mixed case names 😀 and 한 and leaves out the letters that could go
// in.
const Refusal kRefusals[] = {
    {"Emoji", "😀", "😀"},
    {"Hangul", "한", "한"},
    {"Euro", "€5", "€"},
    {"LineSeparator", "a\u2028b", "\u2028"},
    {"PlaceholderOfALineBreak", "\uF70A", "\uF70A"},
    {"MixedKeepsNothing", "abc😀def한", "😀한"},
};

// The four routes by which text reaches the view.
enum class Way { Typed, Committed, Pasted, Dropped };
std::ostream& operator<<(std::ostream& os, Way way) {
  static const char* const names[] = {"Typed", "Committed", "Pasted", "Dropped"};
  // Indexed by the enum's value, so the names must stay in the order of Way.
  return os << names[static_cast<int>(way)];
}
// Combine makes one test for each pair: six refusals by four ways gives 24 tests.
class Refusing : public TextView, public ::testing::WithParamInterface<std::tuple<Refusal, Way>> {};

TEST_P(Refusing, NothingChangesAndTheUserIsToldWhich) {
  const auto& [r, way] = GetParam();
  set("keep");
  key(Qt::Key_End);
  // After End the caret is at 4. Typing s makes "keeps" with the caret at 5 and creates the only
  // undo step, which the refusal must leave alone.
  typeText("s");  // one step of history, which must stay the only one
  const size_t caret = view_->cursorPosition();
  // Zeroed again, since typing s counted as a change.
  valueChanges = 0;
  const QString text = QString::fromUtf8(r.text);
  switch (way) {
    case Way::Typed: typeText(text); break;
    case Way::Committed: commit(text); break;
    case Way::Pasted:
      QApplication::clipboard()->setText(text);
      key(Qt::Key_V, kCtrl);
      break;
    case Way::Dropped: {
      auto mime = std::make_unique<QMimeData>();
      mime->setText(text);
      drop(mime.get(), pointOf(0));
      break;
    }
  }
  // The refused text must change neither the bytes nor the caret, and must fire no value change.
  expectShown("keeps", caret);
  EXPECT_EQ(valueChanges, 0);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(),
            QString::fromUtf8("「%1」は Shift_JIS で表せないため入力できません").arg(QString::fromUtf8(r.named)));
  // One undo removes the s. With no step left afterwards, the refusal is shown to have added
  // nothing to the history.
  key(Qt::Key_Z, kCtrl);
  EXPECT_EQ(bytes(), "keep");
  EXPECT_FALSE(view_->canUndo());
}

// Joins the refusal's name and the way's, giving for example EmojiTyped, so each of the 24 tests
// has its own name.
std::string refusalName(const ::testing::TestParamInfo<std::tuple<Refusal, Way>>& info) {
  std::ostringstream name;
  name << std::get<0>(info.param) << std::get<1>(info.param);
  return name.str();
}

INSTANTIATE_TEST_SUITE_P(Cases, Refusing,
                         ::testing::Combine(::testing::ValuesIn(kRefusals),
                                            ::testing::Values(Way::Typed, Way::Committed, Way::Pasted,
                                                              Way::Dropped)),
                         refusalName);

// ---- clipboard, undo and redo --------------------------------------------------------------

const std::string kOddLine = "\xFA\x4A" "\xED\x40" "\x80" "\x81";  // double-coded twice, invalid, lone lead

TEST_F(TextView, CutPasteAndUndoBringBackTheExactBytes) {
  // Byte offsets: "one\n" is 0-3, kOddLine 4-9, its LF 10 and "two" 11-13, 14 bytes in all.
  // Shift+Down from 4 therefore selects up to 11, which is the odd line with its LF.
  const std::string text = "one\n" + kOddLine + "\ntwo";
  set(text);
  view_->setCursorPosition(4);
  key(Qt::Key_Down, kShift);
  key(Qt::Key_X, kCtrl);
  expectShown("one\ntwo", 4);
  key(Qt::Key_End, kCtrl);
  key(Qt::Key_Return);
  key(Qt::Key_V, kCtrl);
  // The 8 bytes of "one\ntwo\n" plus the 7 pasted put the caret at 15, which is text.size() + 1.
  expectShown("one\ntwo\n" + kOddLine + "\n", text.size() + 1);
  // The three undos take back the paste, the Return and the cut. The last one leaves the cut bytes
  // selected, with the caret at their end, 11.
  key(Qt::Key_Z, kCtrl);
  key(Qt::Key_Z, kCtrl);
  key(Qt::Key_Z, kCtrl);
  expectShown(text, 11);
  EXPECT_EQ(view_->selectedBytes(), kOddLine + "\n");  // the selection as it was cut
  // A deleted line comes back by undo with its bytes, and goes again by redo.
  key(Qt::Key_Delete);
  key(Qt::Key_Z, kCtrl);
  EXPECT_EQ(bytes(), text);
  key(Qt::Key_Y, kCtrl);
  EXPECT_EQ(bytes(), "one\ntwo");
}

// The clipboard's text is the decoding of kOddLine. Text pasted back from outside carries only
// characters, so Ⅰ is encoded anew and comes in as 0x87 0x54.
TEST_F(TextView, CopyOffersPlainTextAndTheExactBytes) {
  set(kOddLine);
  key(Qt::Key_A, kCtrl);
  key(Qt::Key_C, kCtrl);
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  EXPECT_EQ(mime->text(), decoded(kOddLine));
  // Pasted back as plain text from another program, the characters are encoded anew.
  QApplication::clipboard()->setText(QString::fromUtf8("Ⅰ"));
  key(Qt::Key_End, kCtrl);
  key(Qt::Key_V, kCtrl);
  EXPECT_EQ(bytes(), kOddLine + "\x87\x54");
}

// Pasted over a selection of the same characters, the paste keeps the bytes 0xFA 0x4A and fires no
// value change, although encoding Ⅰ anew gives 0x87 0x54. With Ⅰb, only the a becomes b, so the
// count is 1.
TEST_F(TextView, PastingTheSameCharactersOverThemKeepsTheirBytes) {
  set("\xFA\x4A" "a");
  QApplication::clipboard()->setText(QString::fromUtf8("Ⅰa"));
  key(Qt::Key_A, kCtrl);
  key(Qt::Key_V, kCtrl);
  EXPECT_EQ(bytes(), "\xFA\x4A" "a");
  EXPECT_EQ(valueChanges, 0);
  // Only what changed is encoded anew.
  QApplication::clipboard()->setText(QString::fromUtf8("Ⅰb"));
  key(Qt::Key_A, kCtrl);
  key(Qt::Key_V, kCtrl);
  EXPECT_EQ(bytes(), "\xFA\x4A" "b");
  EXPECT_EQ(valueChanges, 1);
}

// The field starts empty here. keyClicks gives three changes for abc and the paste one more, 4 in
// all. Two undos and two redos then bring the count to 8.
TEST_F(TextView, UndoAndRedoTakeATypedRunAndAPasteAsOneStepEach) {
  QTest::keyClicks(view_, "abc");
  QApplication::clipboard()->setText(QStringLiteral("XY"));
  key(Qt::Key_V, kCtrl);
  EXPECT_EQ(valueChanges, 4);  // once per edit
  key(Qt::Key_Z, kCtrl);
  expectShown("abc", 3);
  key(Qt::Key_Z, kCtrl);
  expectShown("", 0);
  key(Qt::Key_Y, kCtrl);
  expectShown("abc", 3);
  // Ctrl+Shift+Z redoes, as Ctrl+Y does.
  key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  expectShown("abcXY", 5);
  EXPECT_EQ(valueChanges, 8);
  // A set by the program clears the history.
  set("new");
  key(Qt::Key_Z, kCtrl);
  EXPECT_EQ(bytes(), "new");
  EXPECT_FALSE(view_->canUndo());
}

// A text set as a whole (as the replace does) is the model's own buffer: the
// first key typed after the set writes it in place when nobody else holds
// it, and copies it first when a reader does; readers keep their bytes, and
// undo and redo give the bytes exactly.
TEST_F(TextView, TheFirstKeyAfterASetWritesTheTextInPlaceUnlessAReaderHoldsIt) {
  // The address of the text's bytes as the field hands them out. If it is unchanged after a key,
  // the key wrote into the same buffer; if it changed, the buffer was copied first. The loop runs
  // once with no reader and once with one.
  auto address = [this] { return reinterpret_cast<uintptr_t>(field_->getProperty(_WSNlabelString()).getString()); };
  for (const bool readerHolds : {false, true}) {
    SCOPED_TRACE(readerHolds ? "a reader holds the text" : "nobody else holds the text");
    set("old text");
    // Taken before the set, this variant must still read "old text" after the set and the edit.
    const WSCvariant readBeforeTheSet = field_->getProperty(_WSNlabelString());
    const std::string text = "one\n" + kOddLine + "\nthree";
    std::string made;
    // Gives capacity past the size, so a byte can be inserted without the buffer moving. The
    // string is then moved into the variant.
    made.reserve(text.size() + 64);  // room to type into, as a text built by appends has
    made = text;
    field_->setProperty(_WSNlabelString(), WSCvariant(std::move(made)));
    // The whole-text set counts as one change.
    EXPECT_EQ(valueChanges, 1);
    WSCvariant reader;
    // A second holder of the text, whose bytes the edit must not touch.
    if (readerHolds) reader = field_->getProperty(_WSNlabelString());
    const uintptr_t before = address();
    view_->setCursorPosition(3);
    typeText(QStringLiteral("x"));
    // The address stays the same only when no reader holds the text.
    EXPECT_EQ(address() == before, !readerHolds);
    expectShown("onex\n" + kOddLine + "\nthree", 4);
    EXPECT_EQ(valueChanges, 2);
    EXPECT_EQ(std::string(readBeforeTheSet.getString()), "old text");
    if (readerHolds) {
      // The reader still has the bytes of the set, read with their length.
      EXPECT_EQ(std::string(reader.getString(), reader.getLength()), text);
    }
    key(Qt::Key_Z, kCtrl);
    EXPECT_EQ(bytes(), text);
    key(Qt::Key_Y, kCtrl);
    EXPECT_EQ(bytes(), "onex\n" + kOddLine + "\nthree");
    // Four changes: the set, the typed x, the undo and the redo.
    EXPECT_EQ(valueChanges, 4);
  }
}

// Which of the user's edits make one step: the text after each undo, to the first.
struct StepsCase {
  const char* name;
  // Run on the fixture. The case lambdas cast it to UserSteps to reach the helpers.
  std::function<void(TextView&)> edits;
  // The bytes after each undo in turn; the last entry is the state before the edits.
  std::vector<std::string> undone;
};
std::ostream& operator<<(std::ostream& os, const StepsCase& c) { return os << c.name; }

// The helpers are public wrappers, so the case lambdas, which are handed a TextView&, can cast it
// and call them.
class UserSteps : public TextView, public ::testing::WithParamInterface<StepsCase> {
 public:
  void type(const char* ascii) { QTest::keyClicks(view_, QString::fromLatin1(ascii)); }
  void press(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { key(k, mods); }
  void click(size_t offset) { QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(offset)); }
  void dropText(const char* text, size_t offset) {
    auto mime = std::make_unique<QMimeData>();
    mime->setText(QString::fromLatin1(text));
    drop(mime.get(), pointOf(offset));
  }
};

TEST_P(UserSteps, EachUndoTakesBackOneStep) {
  set("");
  // Ctrl+V in the cases pastes this P.
  QApplication::clipboard()->setText(QStringLiteral("P"));
  GetParam().edits(*this);
  std::vector<std::string> undone;
  // Undoes until nothing is left, recording the bytes after each undo. The list must match the
  // case's exactly, so an extra or a missing step fails.
  while (view_->canUndo()) {
    key(Qt::Key_Z, kCtrl);
    undone.push_back(bytes());
  }
  EXPECT_EQ(undone, GetParam().undone);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserSteps,
    ::testing::Values(
        StepsCase{"TypingIsOneStep", [](TextView& t) { static_cast<UserSteps&>(t).type("abc"); }, {""}},
        StepsCase{"ReturnEndsTheRun",
                  [](TextView& t) {
                    auto& u = static_cast<UserSteps&>(t);
                    u.type("ab");
                    // Return joins the run before it and closes it. The first undo leaves "ab\n",
                    // not "ab", and the c is a step of its own.
                    u.press(Qt::Key_Return);
                    u.type("c");
                  },
                  {"ab\n", ""}},
        StepsCase{"APasteEndsTheRun",
                  [](TextView& t) {
                    auto& u = static_cast<UserSteps&>(t);
                    u.type("ab");
                    // Pastes the P set by the test.
                    u.press(Qt::Key_V, kCtrl);
                    u.type("c");
                  },
                  {"abP", "ab", ""}},
        StepsCase{"KeysThatMoveTheCaretEndTheRun",
                  [](TextView& t) {
                    auto& u = static_cast<UserSteps&>(t);
                    u.type("ab");
                    u.press(Qt::Key_Left);
                    // Left then Right leaves the caret where it was, yet the next letter still
                    // starts a new step.
                    u.press(Qt::Key_Right);
                    u.type("c");
                  },
                  {"ab", ""}},
        StepsCase{"AClickEndsTheRun",
                  [](TextView& t) {
                    auto& u = static_cast<UserSteps&>(t);
                    u.type("ab");
                    u.click(2);
                    u.type("c");
                  },
                  {"ab", ""}},
        StepsCase{"ADeleteAndACutAreStepsOfTheirOwn",
                  [](TextView& t) {
                    auto& u = static_cast<UserSteps&>(t);
                    u.type("abcd");
                    // Backspace is a step by itself: undoing the cut gives abc, and undoing the
                    // Backspace gives abcd.
                    u.press(Qt::Key_Backspace);
                    // Selects the c, which Ctrl+X then cuts.
                    u.press(Qt::Key_Left, kShift);
                    u.press(Qt::Key_X, kCtrl);
                    u.type("e");
                  },
                  {"ab", "abc", "abcd", ""}},
        StepsCase{"ADropIsAStepOfItsOwn",
                  [](TextView& t) {
                    auto& u = static_cast<UserSteps&>(t);
                    u.type("ab");
                    // The drop at offset 0 gives Dab. End takes the caret after b, so the c goes
                    // at the end.
                    u.dropText("D", 0);
                    u.press(Qt::Key_End);
                    u.type("c");
                  },
                  {"Dab", "ab", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// In "alpha beta", Ctrl+Backspace at 10 deletes back to 6. Undo brings beta back with the caret at
// 10 and no selection, as it was before the delete.
TEST_F(TextView, AWordDeletedByCtrlBackspaceComesBackWithTheCaretAsItWas) {
  set("alpha beta");
  key(Qt::Key_End);
  key(Qt::Key_Backspace, kCtrl);
  expectShown("alpha ", 6);
  key(Qt::Key_Z, kCtrl);
  expectShown("alpha beta", 10);
  EXPECT_FALSE(view_->hasSelection());
  key(Qt::Key_Y, kCtrl);
  expectShown("alpha ", 6);
}

// After the a, 0x81 sits at 1 and the caret at 2. Appending A makes 0x81 0x41 one character from 1
// to 3, so a caret or anchor at 2 would sit inside it and goes to 1. In the second part,
// Shift+Home leaves the caret at 0 and the anchor at 2, and only the anchor moves.
TEST_F(TextView, AnAppendThatJoinsALoneLeadByteTakesTheCaretToTheCharactersStart) {
  set("a\x81");
  key(Qt::Key_End, kCtrl);
  field_->addString("A\n");
  EXPECT_EQ(view_->cursorPosition(), 1u);
  EXPECT_EQ(view_->anchorPosition(), 1u);
  set("a\x81");
  key(Qt::Key_End, kCtrl);
  key(Qt::Key_Home, kShift);
  field_->addString("A");
  EXPECT_EQ(view_->cursorPosition(), 0u);
  EXPECT_EQ(view_->anchorPosition(), 1u);
}

// Typing x at 1 gives axb with the caret at 2. The appends leave the caret there and clear the
// history. The three changes are the typed x and the two appends.
TEST_F(TextView, AnAppendKeepsTheCaretAndClearsTheHistory) {
  set("ab");
  view_->setCursorPosition(1);
  typeText("x");
  field_->addString("\x81");
  field_->addString("A\n" "end");  // joins the lone lead byte into one character
  expectShown("axb\x81" "A\nend", 2);
  EXPECT_FALSE(view_->canUndo());
  EXPECT_EQ(valueChanges, 3);
}

// Many edits of every kind in a row, from a fixed seed: after each one the caret sits on a
// character boundary and the view shows the bytes; undoing them all gives back the first
// bytes exactly, and redoing them all the last.
TEST_F(TextView, UndoingEveryEditGivesBackTheExactBytes) {
  // Starts from kFixture, kOddLine, kanji, half-width kana, a tab and a lone lead byte at the very
  // end, so every kind of byte comes under edit.
  const std::string start = kFixture + "\n" + kOddLine + "\n" + sj("全角ｶﾀｶﾅ") + "\t\x81";
  set(start);
  // Each paste brings a line break and a character that needs two bytes.
  QApplication::clipboard()->setText(QString::fromUtf8("貼り\nabc"));
  const int keys[] = {Qt::Key_Left,   Qt::Key_Right, Qt::Key_Up,        Qt::Key_Down, Qt::Key_Home,
                      Qt::Key_End,    Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Tab};
  // A fixed linear congruential sequence, so every run makes the same 300 edits. next(n) takes the
  // bits from 16 up, modulo n.
  unsigned seed = 12345;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 300; ++step) {
    // Picks one of five kinds: a key from the table (with Shift one time in three), x or 字 typed,
    // a paste, a cut, or the caret put at a random offset with the selection kept or not.
    switch (next(5)) {
      case 0: key(keys[next(10)], next(3) == 0 ? kShift : kNone); break;
      case 1: typeText(next(2) ? QStringLiteral("x") : QString::fromUtf8("字")); break;
      case 2: key(Qt::Key_V, kCtrl); break;
      case 3: key(Qt::Key_X, kCtrl); break;
      // The offset runs from 0 to the size inclusive, so it can fall inside a character. A true
      // second argument keeps the anchor.
      default: view_->setCursorPosition(next(static_cast<unsigned>(bytes().size()) + 1), next(2)); break;
    }
    const size_t caret = view_->cursorPosition();
    // Putting the caret again at the same offset, keeping the selection, would snap it to a
    // character's start. Equal offsets before and after show it was already on a boundary.
    view_->setCursorPosition(caret, true);
    ASSERT_EQ(view_->cursorPosition(), caret) << "step " << step << ": the caret inside a character";
    ASSERT_EQ(view_->shownText(), decoded(bytes())) << "step " << step;
  }
  const std::string last = bytes();
  while (view_->canUndo()) key(Qt::Key_Z, kCtrl);
  EXPECT_EQ(bytes(), start);
  while (view_->canRedo()) key(Qt::Key_Y, kCtrl);
  EXPECT_EQ(bytes(), last);
}

// ---- input methods -------------------------------------------------------------------------

TEST_F(TextView, AnInputMethodComposesInPlaceAndCommitsItsText) {
  set("ab\ncd");
  // Offset 4 lies between c and d on the second line.
  view_->setCursorPosition(4);
  const QRect before = view_->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  // The cursor attribute at 3 puts the composing cursor after the three preedit characters.
  QInputMethodEvent preedit(QString::fromUtf8("にほん"),
                            {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 3, 1)});
  QApplication::sendEvent(view_, &preedit);
  EXPECT_EQ(bytes(), "ab\ncd");  // composing changes nothing yet
  EXPECT_EQ(valueChanges, 0);
  // The preedit is drawn at the caret, so the reported caret rectangle moves right.
  EXPECT_GT(view_->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), before.left());
  // The surrounding text is the caret's line without the preedit. The position counts characters
  // in that line: one, after c.
  EXPECT_EQ(view_->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("cd"));
  EXPECT_EQ(view_->inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);

  // 日本 takes four bytes, so the caret goes from 4 to 8.
  commit(QString::fromUtf8("日本"));
  expectShown("ab\nc" + sj("日本") + "d", 8);
  EXPECT_EQ(valueChanges, 1);
  // Counted in characters of the line, c, 日 and 本 make 3, while the byte caret is 8.
  EXPECT_EQ(view_->inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
  // A commit may replace characters before the caret.
  commit(QString::fromUtf8("二"), -1, 1);
  expectShown("ab\nc" + sj("日二") + "d", 8);
}

// ---- long lines, wrapping, the menu --------------------------------------------------------

TEST_F(TextView, AMegabyteLineIsEditedAtBothEndsAndInTheMiddle) {
  // Each unit is a and あ, three bytes. The line ends at 349526 units, 1048578 bytes.
  std::string line;
  while (line.size() < (1u << 20)) line += "a" + sj("あ");
  set(line);
  key(Qt::Key_End);
  EXPECT_EQ(view_->cursorPosition(), line.size());
  // After z the caret is at size + 1. Left goes before z, to size, and the next Left steps over
  // all of あ.
  QTest::keyClicks(view_, "z");
  key(Qt::Key_Left);
  key(Qt::Key_Left);
  EXPECT_EQ(view_->cursorPosition(), line.size() - 2);  // before あ
  key(Qt::Key_Left);
  EXPECT_EQ(view_->cursorPosition(), line.size() - 3);
  // An offset inside a character is taken back to its start.
  view_->setCursorPosition(line.size() / 2 + 2);
  // Half the size is 524289, a unit's start: a is at 524289 and あ at 524290-524291. Offset 524291
  // lies inside あ and snaps to 524290, and Delete then removes both bytes of あ.
  EXPECT_EQ(view_->cursorPosition(), line.size() / 2 + 1);
  key(Qt::Key_Delete);
  EXPECT_EQ(bytes(), line.substr(0, line.size() / 2 + 1) + line.substr(line.size() / 2 + 3) + "z");
  // Paints the long line in full before Home, which must then bring the scroll bar back to 0.
  view_->viewport()->repaint();
  key(Qt::Key_Home);
  EXPECT_EQ(view_->cursorPosition(), 0u);
  EXPECT_EQ(view_->horizontalScrollBar()->value(), 0);
}

// ---- positions in a long line after edits --------------------------------------------------

// Two lines long enough to keep checkpoints, after a short one. The first has a lone lead
// byte (0x81 before a digit) that ends right at its first checkpoint, then one- and two-byte
// characters; the second has them in another rhythm.
const std::string kLongLineText = [] {
  // "top\n" is 4 bytes, so 0x81 lies at kLong + 2047 and the digit at kLong + 2048. The three-byte
  // units fill the first line to exactly 24000 bytes and the four-byte units fill the second to
  // 12000. So kEnd is 24004 and the whole text is 36009 bytes.
  std::string first = std::string(2047, 'a') + "\x81" "1", second;
  while (first.size() < 24000) first += "a" + sj("あ");
  while (second.size() < 12000) second += "ab" + sj("あ");
  return "top\n" + first + "\n" + second + "\nend";
}();
constexpr size_t kLong = 4;                      // where the first long line starts
const size_t kEnd = kLongLineText.find('\n', kLong);  // its end

struct LongLineEdit {
  const char* name;
  size_t primed;      // offset the view has found before the edit (its checkpoints reach it)
  size_t from, to;    // the selection the edit replaces
  const char* typed;  // UTF-8; "\n" is Return, "" Delete
};
std::ostream& operator<<(std::ostream& os, const LongLineEdit& c) { return os << c.name; }

class LongLinePositions : public TextView, public ::testing::WithParamInterface<LongLineEdit> {
 protected:
  // The width of one character, as a view shows it alone in a short line (no checkpoints).
  qreal widthOf(const std::string& character) {
    // Widths are cached by the character's bytes; 0 stands for not measured yet.
    auto& w = widths_[character];
    if (w == 0) {
      // A one-character model in a view of its own, with the same font, gives the width with no
      // checkpoints in play: the x after the character.
      TextModel model;
      model.assign(std::string(character));
      WSQtextView alone(&model, nullptr);
      alone.setFont(view_->font());
      alone.textReset();
      w = alone.xOf(character.size());
    }
    return w;
  }
  // Every position in the text against a walk from its line's start, character by character:
  // the boundary an offset snaps to, and its x.
  void expectPositionsAsWalkedFromTheLineStart(const std::string& context) {
    const std::string text = bytes();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::vector<size_t> offsets;
    // Checks one offset every 331 bytes, the eight offsets from the edit's start, and the end.
    for (size_t o = 0; o <= text.size(); o += 331) offsets.push_back(o);
    for (size_t o = GetParam().from; o < GetParam().from + 8 && o <= text.size(); ++o) offsets.push_back(o);
    offsets.push_back(text.size());
    for (size_t o : offsets) {
      // Finds the line's start: one past the last LF before o, or 0 when o is 0 or no LF comes
      // before it. o == 0 is caught first, since o - 1 would wrap.
      size_t at = o == 0 ? 0 : text.rfind('\n', o - 1);
      at = at == std::string::npos || o == 0 ? 0 : at + 1;
      qreal x = 0;
      // decodeChar sets len for the character at at. A character that would reach past o ends the
      // walk with at at its start, which is the offset o must snap to, and x is the sum of the
      // widths before it.
      for (int len = 1; at < o; at += static_cast<size_t>(len)) {
        sjis::decodeChar(p + at, text.size() - at, &len);
        if (at + static_cast<size_t>(len) > o) break;
        x += widthOf(text.substr(at, static_cast<size_t>(len)));
      }
      view_->setCursorPosition(o);
      ASSERT_EQ(view_->cursorPosition(), at) << context << ": snapped from " << o;
      // Compared exactly, with no tolerance.
      ASSERT_EQ(view_->xOf(at), x) << context << ": x of " << at;
    }
  }
  std::map<std::string, qreal> widths_;
};

TEST_P(LongLinePositions, AfterAnEditAndItsUndoAreThoseOfAWalkFromTheLineStart) {
  const LongLineEdit& c = GetParam();
  set(kLongLineText);
  // xOf at the LF before "end", the second long line's end, makes the view find that line's
  // checkpoints before the edit.
  view_->xOf(kLongLineText.size() - 4);  // the second long line's checkpoints
  view_->xOf(c.primed);
  // Putting the caret at to and then at from with the anchor kept selects from..to.
  view_->setCursorPosition(c.to);
  view_->setCursorPosition(c.from, true);
  // Return for "\n", Delete for "", and otherwise the text typed in one event.
  if (std::string(c.typed) == "\n")
    key(Qt::Key_Return);
  else if (*c.typed)
    typeText(QString::fromUtf8(c.typed));
  else
    key(Qt::Key_Delete);
  // Every case must change the bytes, or it would test nothing.
  ASSERT_NE(bytes(), kLongLineText);
  expectPositionsAsWalkedFromTheLineStart("after the edit");
  key(Qt::Key_Z, kCtrl);
  // The undo must bring back the text exactly before its positions are checked again.
  ASSERT_EQ(bytes(), kLongLineText);
  expectPositionsAsWalkedFromTheLineStart("after its undo");
}

// Traced: in AcrossTheLineEnd, kEnd - 5 is the start of an あ and kEnd + 2 is the b of the second
// line. So the z replaces the first line's last five bytes, its LF and the a, joining the two
// lines. OneByteGoesAmongTheCheckpoints deletes the a at kLong + 9000, since 9000 - 2049 is a
// multiple of 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongLinePositions,
    ::testing::Values(LongLineEdit{"ALineBreakBeforeTheLine", kEnd, 1, 1, "\n"},
                      LongLineEdit{"TheLineBeforeItGoes", kEnd, 0, kLong, ""},
                      LongLineEdit{"OneByteBeforeEveryCheckpoint", kEnd, kLong + 3, kLong + 3, "x"},
                      LongLineEdit{"ALetterJoinsTheLoneLeadByteAtACheckpoint", kEnd, kLong + 2048, kLong + 2048, "A"},
                      LongLineEdit{"TwoBytesAmongTheCheckpoints", kEnd, kLong + 12000, kLong + 12000, "字"},
                      LongLineEdit{"OneByteGoesAmongTheCheckpoints", kEnd, kLong + 9000, kLong + 9001, ""},
                      LongLineEdit{"ABreakAmongTheCheckpoints", kEnd, kLong + 12000, kLong + 12000, "\n"},
                      LongLineEdit{"ACharacterAfterTheCheckpoints", kLong + 6000, kLong + 20001, kLong + 20001, "x"},
                      LongLineEdit{"AtTheLineEnd", kEnd, kEnd, kEnd, "x"},
                      LongLineEdit{"AcrossTheLineEnd", kEnd, kEnd - 5, kEnd + 2, "z"}),
    [](const auto& info) { return std::string(info.param.name); });

// A line of tabs (80 pixels each, whatever the font) wider than an int counts pixels.
TEST_F(TextView, ALineWiderThanTheScrollBarsRangeShowsItsEndAndTheCaretThere) {
  // Worked: 2^31 / 80 is 26843545, and times 5 over 4 that gives 33554431 tabs. At 80 pixels each
  // that is about 2.68e9 pixels, past the 2147483648 an int can count.
  const size_t tabs = (size_t(1) << 31) / 80 * 5 / 4;
  const std::string text = "x\n" + std::string(tabs, '\t') + "y";
  set(text);
  key(Qt::Key_End, kCtrl);
  ASSERT_EQ(view_->cursorPosition(), text.size());
  // The line's end as a qreal, beyond any int.
  const qreal end = view_->xOf(text.size());
  ASSERT_GT(end, 2147483648.0);
  const QRect shown = view_->viewport()->rect();
  EXPECT_TRUE(shown.contains(view_->caretRect().center())) << view_->caretRect().left();
  // The scroll offset plus the viewport width reaches the line's end, so the end is on screen.
  EXPECT_GE(static_cast<qreal>(view_->scrollX()) + shown.width(), end);
  // The caret is drawn where it is.
  QApplication::processEvents();
  const QImage image = view_->viewport()->grab().toImage();
  const QRect caret = view_->caretRect();
  // One pixel below the caret's top, at its left edge, the grabbed image must have the text
  // colour. This shows the caret is drawn at the rectangle the view reports.
  EXPECT_EQ(image.pixelColor(caret.left(), caret.top() + 1), view_->palette().color(QPalette::Text));
  // A character typed there shows there.
  typeText(QStringLiteral("z"));
  EXPECT_EQ(bytes().substr(bytes().size() - 2), "yz");
  EXPECT_TRUE(shown.contains(view_->caretRect().center()));
  // The scroll bar reaches every position: its end shows the line's end, its start the start.
  QScrollBar* h = view_->horizontalScrollBar();
  h->setValue(0);
  EXPECT_EQ(view_->scrollX(), 0);
  // At the bar's maximum the line's end is still reached, although the bar counts in ints.
  h->setValue(h->maximum());
  EXPECT_GE(static_cast<qreal>(view_->scrollX()) + shown.width(), view_->xOf(bytes().size()));
  key(Qt::Key_Home, kCtrl);
  EXPECT_EQ(view_->scrollX(), 0);
  EXPECT_EQ(h->value(), 0);
}

// At the end of the longest line the scroll bar is at its end too, whatever its characters'
// widths per byte; at its start, at the start.
struct ThumbCase {
  const char* name;
  const char* unit;  // UTF-8, repeated into a long line
};
std::ostream& operator<<(std::ostream& os, const ThumbCase& c) { return os << c.name; }
class ScrollBarEnds : public TextView, public ::testing::WithParamInterface<ThumbCase> {};

TEST_P(ScrollBarEnds, FollowTheEndsOfTheLongestLine) {
  std::string line;
  while (line.size() < 200000) line += sj(GetParam().unit);
  set("short\n" + line + "\nshort");
  // The line begins at offset 6, after "short\n", and holds at least 200000 bytes of the unit.
  QScrollBar* h = view_->horizontalScrollBar();
  // Dragged to its end, the bar shows the line's end at the right.
  for (int i = 0; i < 3; ++i) {
    // Three rounds of moving to the maximum as it then stands, each with a paint and the events it
    // queues.
    h->setValue(h->maximum());
    view_->viewport()->repaint();
    QApplication::processEvents();
  }
  // The line's end in viewport pixels: within the width, and no more than 20 pixels short of it.
  const qreal right = view_->xOf(6 + line.size()) - static_cast<qreal>(view_->scrollX());
  EXPECT_LE(right, view_->viewport()->width());
  EXPECT_GT(right, view_->viewport()->width() - 20);
  view_->setCursorPosition(6);
  // From the line's start at 6, End must take the bar to its maximum with the caret visible, and
  // Home must take it back to 0.
  key(Qt::Key_End);
  QApplication::processEvents();
  EXPECT_EQ(h->value(), h->maximum());
  EXPECT_TRUE(view_->viewport()->rect().contains(view_->caretRect().center()));
  key(Qt::Key_Home);
  EXPECT_EQ(h->value(), 0);
}

// The units differ in bytes against width: two-byte Japanese, one-byte half-width kana, Latin
// letters, and tabs.
INSTANTIATE_TEST_SUITE_P(Cases, ScrollBarEnds,
                         ::testing::Values(ThumbCase{"Japanese", "置換テキストの長い行です。"},
                                           ThumbCase{"HalfWidthKana", "ｶﾀｶﾅ"}, ThumbCase{"Latin", "word, "},
                                           ThumbCase{"Tabs", "a\t"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The longest line, scrolled to and drawn, goes: the bar then spans what the text still needs.
TEST_F(TextView, TheSidewaysRangeShrinksWhenTheLongestLineGoes) {
  // Each case has a longest first line and a next line that stays.
  const struct {
    const char* name;
    std::string longest, next;
  } cases[] = {
      {"a long line; short ones stay", std::string(20000, 'x'), "short"},
      {"a line of tabs; a line of letters with a byte fewer stays", std::string(1000, '\t'), std::string(999, 'y')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set(c.longest + "\n" + c.next + "\nend");
    QScrollBar* h = view_->horizontalScrollBar();
    // End on the first line scrolls to its end, and the paint measures it, so the bar has a range
    // of more than 1000.
    key(Qt::Key_End);
    view_->viewport()->repaint();
    QApplication::processEvents();
    ASSERT_GT(h->maximum(), 1000);
    // Home, Shift+Down and Delete remove the first line with its LF.
    key(Qt::Key_Home);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Delete);
    ASSERT_EQ(bytes(), c.next + "\nend");
    for (int i = 0; i < 3; ++i) {
      h->setValue(h->maximum());
      view_->viewport()->repaint();
      QApplication::processEvents();
    }
    const qreal right = view_->xOf(c.next.size()) - static_cast<qreal>(view_->scrollX());
    // If the remaining line's end sits more than 20 pixels left of the viewport's right edge, the
    // text fits and the bar must have no range. Otherwise the line's end must still be within the
    // viewport.
    if (right < view_->viewport()->width() - 20) {
      EXPECT_EQ(h->maximum(), 0) << "the text fits, yet the bar spans " << h->maximum();
    } else {
      EXPECT_LE(right, view_->viewport()->width()) << "the bar's end falls short of the line's end";
    }
    // The line's end must stay right of the viewport's left edge.
    EXPECT_GT(right, 0);
  }
}

TEST_F(TextView, AReadOnlyFieldWrapsItsLinesAndTheEditorDoesNot) {
  const std::string longLine(300, 'w');
  set(longLine + "\n" + sj("短い"));
  // While editable, the 300-letter line is one row and scrolls sideways.
  EXPECT_EQ(view_->rowCount(), 2u);
  EXPECT_GT(view_->horizontalScrollBar()->maximum(), 0);
  // With input off the lines wrap into more than three rows while the shown text stays the same.
  // The keys that follow change nothing.
  field_->setPropertyV(_WSNenableInput(), (unsigned char)0);
  EXPECT_GT(view_->rowCount(), 3u);
  EXPECT_EQ(view_->shownText(), decoded(longLine + "\n" + sj("短い")));
  QTest::keyClicks(view_, "x");
  key(Qt::Key_Return);
  EXPECT_EQ(bytes(), longLine + "\n" + sj("短い"));
  // Latin words move whole to the next row; Japanese fills each row and breaks anywhere.
  std::string japanese = "<1> ";
  for (int i = 0; i < 60; ++i) japanese += sj("置換");
  set("word " + std::string(80, 'w') + "\n" + japanese);
  // The 80-letter word does not fit after "word ", so it goes whole to the next row and leaves
  // "word " alone on row 0.
  EXPECT_EQ(view_->rowText(0), QStringLiteral("word "));
  size_t first = 0;
  while (first < view_->rowCount() && !view_->rowText(first).startsWith(QStringLiteral("<1>"))) ++first;
  // The Japanese line must wrap onto a further row, and its first row must hold more than 10
  // characters. That shows the row fills up rather than breaking after "<1> ".
  ASSERT_LT(first + 1, view_->rowCount());
  EXPECT_GT(view_->rowText(first).size(), 10);
}

// The texts of an input field's standard menu (QLineEdit's), under the loaded translation.
QStringList lineEditMenuTexts() {
  // A QLineEdit's standard menu gives the reference texts, with submenus and separators left out.
  // The menu belongs to the caller, so the unique_ptr deletes it.
  QLineEdit edit;
  edit.setText(QStringLiteral("x"));
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && !a->menu()) texts << a->text();
  return texts;
}

TEST_F(TextView, TheContextMenuReadsLikeTheFieldsAndOffersWhatApplies) {
  set("text");
  // An empty clipboard, so paste starts disabled.
  QApplication::clipboard()->clear();
  // The steps run in order on the same field. The third cuts what the second selected, which
  // leaves the text empty, the clipboard filled and one step to undo.
  struct Expect {
    const char* state;
    std::function<void()> before;
    std::vector<bool> enabled;  // undo, redo, cut, copy, paste, delete, select all
  } steps[] = {
      {"nothing selected", [] {}, {false, false, false, false, false, false, true}},
      {"all selected", [this] { key(Qt::Key_A, kCtrl); }, {false, false, true, true, false, true, true}},
      {"after a cut", [this] { key(Qt::Key_X, kCtrl); }, {true, false, false, false, true, false, false}},
  };
  const QStringList names = lineEditMenuTexts();
  // Seven entries, the first in Japanese, so the test needs the Japanese translation loaded.
  ASSERT_EQ(names.size(), 7);
  EXPECT_TRUE(names[0].startsWith(QString::fromUtf8("元に戻す"))) << names[0].toStdString() << ": no Japanese";
  for (const Expect& s : steps) {
    s.before();
    // A keyboard context-menu event at (10, 10) in the viewport opens the view's menu.
    QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(10, 10), view_->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(view_->viewport(), &e);
    // The menu is found as a child of the view. Deleting it at the end of each step keeps the next
    // step from finding an old one.
    QMenu* menu = view_->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr) << s.state;
    QStringList shown;
    std::vector<bool> enabled;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) {
        shown << a->text();
        enabled.push_back(a->isEnabled());
      }
    EXPECT_EQ(shown, names) << s.state;
    EXPECT_EQ(enabled, s.enabled) << s.state;
    delete menu;
  }
}

TEST_F(TextView, UndoingADropFromOutsideGivesBackTheSelectionBeforeIt) {
  set("ab\ncd");
  // Caret 0 with the anchor at 2: "ab" is selected backwards.
  view_->setCursorPosition(2);
  view_->setCursorPosition(0, true);
  auto plain = std::make_unique<QMimeData>();
  plain->setText(QString::fromUtf8("日"));
  // Dropped at 4, between c and d and away from the selection. What came in is left selected.
  drop(plain.get(), pointOf(4));
  EXPECT_EQ(view_->selectedBytes(), sj("日"));  // what came in, selected
  key(Qt::Key_Z, kCtrl);
  // Undo restores the bytes and the selection from before the drop: caret 0, anchor 2.
  expectShown("ab\ncd", 0);
  EXPECT_EQ(view_->anchorPosition(), 2u);
  key(Qt::Key_Y, kCtrl);
  EXPECT_EQ(view_->selectedBytes(), sj("日"));
}

TEST_F(TextView, ADropFromOutsideGoesInWhereItFalls) {
  set("ab\ncd");
  auto plain = std::make_unique<QMimeData>();
  plain->setText(QString::fromUtf8("日"));
  drop(plain.get(), pointOf(4));
  EXPECT_EQ(bytes(), "ab\nc" + sj("日") + "d");
  EXPECT_EQ(valueChanges, 1);
  // Bytes offered by Velquist itself go in as they are.
  auto exact = std::make_unique<QMimeData>();
  exact->setText(QStringLiteral("?"));
  // The program's own MIME type carries raw bytes, including the invalid 0x80. They go in
  // unchanged at offset 0, and the "?" text is not used.
  exact->setData("application/x-velquist-shift-jis", QByteArray("\xFA\x4A\x80"));
  drop(exact.get(), pointOf(0));
  EXPECT_EQ(bytes(), "\xFA\x4A\x80" "ab\nc" + sj("日") + "d");
}

}  // namespace
