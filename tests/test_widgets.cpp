// The widget classes on the offscreen platform, with real Qt widgets:
// typed properties, input fields, push buttons, menus, anchors and menu
// strips, the main window's close, images and balloon helps.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "WSCform.h"
#include "WSCmainWindow.h"
#include "WSCmenuArea.h"
#include "WSCpulldownMenu.h"
#include "WSCtextField.h"
#include "WSCvballoonHelp.h"
#include "WSCvbtn.h"
#include "WSCvfbtn.h"
#include "WSCvifield.h"
#include "WSCvlabel.h"
#include "WSDappDev.h"
#include "WSDtimer.h"
#include "images_qt.h"
#include "looks_qt.h"
#include "qt_printers.h"
#include "sjiscodec_qt.h"
#include "support.h"

namespace {

using namespace support;

// Tests the toolkit's widget classes against real Qt widgets on the offscreen platform, checking
// each result both through the toolkit's property values and through the Qt widget behind it.
// Every test builds a fresh 640 x 480 main window in the fixture, adds objects with make(), and
// shows the window only when keyboard, mouse or pop-up behaviour is needed. Procedures bound to
// objects push a Call into one static list, so a test checks which procedures ran, in what order,
// on which object and with what visibility. Parameterised suites cross each kind of input with
// each way it can arrive, and name every generated test through the PrintTo helpers and the name
// functions.
typedef unsigned char uchar;
typedef unsigned short ushort;


// Procedures record which kind ran and with what object.
enum Tag { kValue = 1, kActivate, kNamed, kOther, kExit };
// One procedure run: the Tag it was registered with, the object it ran on, and that object's
// visibility at that moment.
struct Call {
  int tag;
  WSCbase* object;
  unsigned char visible;  // the object's "vis" when the procedure ran
};
// A function-local static, so the list lives across tests; the fixture clears it in SetUp, so each
// test sees only its own calls.
std::vector<Call>& calls() {
  static std::vector<Call> list;
  return list;
}
// Instantiated once per Tag, so each registration gets its own plain function pointer that records
// a different tag.
template <int T>
void record(WSCbase* object) {
  calls().push_back({T, object, object->getVisible()});
}
// Only the tags in run order, for tests that compare the whole sequence in one expectation.
std::vector<int> tags() {
  std::vector<int> t;
  for (const Call& c : calls()) t.push_back(c.tag);
  return t;
}

// The size set here is the layout the anchor and menu-strip tests compute from: a label at x 100
// and width 50 sits 490 from the right edge.
class Widgets : public ::testing::Test {
 protected:
  // The toolkit is started once for the whole suite, not once per test.
  static void SetUpTestSuite() { startToolkit(); }

  void SetUp() override {
    // Without this, calls left over from an earlier test would count toward this test's sizes.
    calls().clear();
    window_ = std::make_unique<WSCmainWindow>(nullptr, "testwin000");
    window_->initialize();
    window_->setPropertyV(_WSNwidth(), (ushort)640);
    window_->setPropertyV(_WSNheight(), (ushort)480);
  }
  // Destroying the window here removes it before the next test builds a window with the same name.
  void TearDown() override { window_.reset(); }

  // initialize() runs before any property is set, and each object is made visible, so a widget
  // appears as soon as its window is shown.
  template <class T>
  T* make(WSCbase* parent, const char* name) {
    T* object = new T(parent, name);
    object->initialize();
    object->setPropertyV(_WSNvis(), (uchar)1);
    return object;
  }

  // Waits until the window is active because the key, focus and pop-up tests need an active
  // window. EXPECT rather than ASSERT lets the test go on and report its own failures.
  QWidget* showWindow() {
    window_->setVisible(1);
    QWidget* w = WSQwidget(window_.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    return w;
  }

  std::unique_ptr<WSCmainWindow> window_;
};

// Both helpers return the first child of that Qt type under the toolkit widget, or null if there
// is none.
QLineEdit* editOf(WSCvifield* field) { return WSQwidget(field)->findChild<QLineEdit*>(); }
QMenu* menuOf(WSCpulldownMenu* menu) { return WSQwidget(menu)->findChild<QMenu*>(); }

// ---- typed properties ----

TEST_F(Widgets, AValueOfAnotherTypeThanThePropertysIsIgnored) {
  // Each setter below passes a C++ type that differs from the property's own type, so each value
  // is dropped and the default stays: maxLength 64, alignmentH 2, an empty label and exit 1.
  auto* field = make<WSCvifield>(window_.get(), "newvifi_000");
  auto* label = make<WSCvlabel>(window_.get(), "newvlab_000");
  field->setPropertyV(_WSNmaxLength(), (short)10);
  label->setPropertyV(_WSNalignmentH(), (char)0);
  label->setPropertyV(_WSNlabelString(), (short)5);
  window_->setPropertyV(_WSNexit(), (ushort)0);
  EXPECT_EQ(numberOf(field, _WSNmaxLength()), 64);
  EXPECT_EQ(numberOf(label, _WSNalignmentH()), 2);
  EXPECT_EQ(textOf(label), "");
  EXPECT_EQ(numberOf(window_.get(), _WSNexit()), 1);

  // The property's own type is applied.
  field->setPropertyV(_WSNmaxLength(), (ushort)10);
  // The same values in the property's own types: ushort for maxLength, uchar for alignmentH and
  // exit.
  label->setPropertyV(_WSNalignmentH(), (uchar)0);
  window_->setPropertyV(_WSNexit(), (uchar)0);
  EXPECT_EQ(numberOf(field, _WSNmaxLength()), 10);
  EXPECT_EQ(numberOf(label, _WSNalignmentH()), 0);
  EXPECT_EQ(numberOf(window_.get(), _WSNexit()), 0);
}

// ---- input field ----

class Field : public Widgets {
 protected:
  // Every Field test starts with an empty field inside the shown window and a value-change
  // procedure tagged kValue.
  void SetUp() override {
    Widgets::SetUp();
    field_ = make<WSCvifield>(window_.get(), "newvifi_000");
    field_->addProcedureV("input_ep", "input_ep", record<kValue>, WSEV_VALUE_CH);
    showWindow();
    edit_ = editOf(field_);
    ASSERT_NE(edit_, nullptr);
    // The line edit takes focus before each test sends its key and input-method events.
    edit_->setFocus();
  }
  WSCvifield* field_ = nullptr;
  QLineEdit* edit_ = nullptr;
};

TEST_F(Field, ProgramSetRunsValueChangeOnceAndNotForAnEqualText) {
  // 0xFA4A is a code that Windows would write as 0x8754; it must survive.
  const std::string text = sj("検索") + "\xFA\x4A";
  // The field holds the program's bytes unchanged, while the Qt line edit shows the decoded
  // Unicode text, with those last two bytes as U+2160.
  field_->setPropertyV(_WSNlabelString(), text.c_str());
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].object, field_);
  EXPECT_EQ(textOf(field_), text);
  EXPECT_EQ(edit_->text(), QString::fromUtf8("検索") + QChar(0x2160));

  // Setting an equal text through either setter, setPropertyV or setProperty with a WSCvariant,
  // runs no value change.
  field_->setPropertyV(_WSNlabelString(), text.c_str());
  field_->setProperty(_WSNlabelString(), WSCvariant(text));
  EXPECT_EQ(calls().size(), 1u);

  // The first empty text differs from the current text, so it runs value change; the second equals
  // it, so the count stays at 2.
  field_->setPropertyV(_WSNlabelString(), "");
  field_->setPropertyV(_WSNlabelString(), "");
  EXPECT_EQ(calls().size(), 2u);
  EXPECT_EQ(textOf(field_), "");
}

TEST_F(Field, TypingRunsValueChangePerEditAndKeepsTheBytesOfUntouchedText) {
  field_->setPropertyV(_WSNlabelString(), "\xFA\x4A");
  calls().clear();
  // Moves the caret to the end without selecting, so the letters are added after the existing two
  // bytes.
  edit_->end(false);
  QTest::keyClicks(edit_, "ab");
  // One value change per typed letter.
  EXPECT_EQ(calls().size(), 2u);
  EXPECT_EQ(textOf(field_), "\xFA\x4A" "ab");

  // Backspace removes the "b" and the insert adds the new text, one value change each, so four
  // calls in all. The leading two bytes stay exactly as set.
  QTest::keyClick(edit_, Qt::Key_Backspace);
  edit_->insert(QString::fromUtf8("置換"));
  EXPECT_EQ(calls().size(), 4u);
  EXPECT_EQ(textOf(field_), "\xFA\x4A" "a" + sj("置換"));
}

TEST_F(Field, HoldsAtMostMaxLengthCharacters) {
  // Seventy letters are typed, but the default limit of 64 keeps only the first 64.
  QTest::keyClicks(edit_, QString(70, QLatin1Char('x')));
  EXPECT_EQ(textOf(field_), std::string(64, 'x'));

  // A longer text from the program is cut at a character boundary.
  std::string kanji;
  // Seventy two-byte characters; cut at 64 characters they give 128 bytes and never split a
  // character.
  for (int i = 0; i < 70; ++i) kanji += sj("字");
  field_->setPropertyV(_WSNlabelString(), kanji.c_str());
  EXPECT_EQ(textOf(field_), kanji.substr(0, 128));

  // A limit above 1024 is stored as 1024.
  field_->setPropertyV(_WSNmaxLength(), (ushort)5000);
  EXPECT_EQ(numberOf(field_, _WSNmaxLength()), 1024);
  // Lowering the limit shortens the current text at once: 3 characters, that is 6 bytes.
  field_->setPropertyV(_WSNmaxLength(), (ushort)3);
  EXPECT_EQ(textOf(field_), kanji.substr(0, 6));
}

TEST_F(Field, RefusesWholeWhatShiftJisCannotHoldAndSaysWhich) {
  // %1 is filled with the first character that was refused.
  const QString notice = QString::fromUtf8("「%1」は Shift_JIS で表せないため入力できません");
  QApplication::clipboard()->setText(QString::fromUtf8("a😀b"));
  // The pasted text is refused as a whole: neither "a" nor "b" goes in, no value change runs, and
  // the note names only the emoji.
  QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(textOf(field_), "");
  EXPECT_EQ(edit_->text(), QString());
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(QToolTip::text(), notice.arg(QString::fromUtf8("😀")));

  QTest::keyClicks(edit_, "ab");
  // A key press whose text cannot be held inserts nothing and runs no value change.
  QKeyEvent hangul(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("한"));
  QApplication::sendEvent(edit_, &hangul);
  // Text committed by an input method is checked the same way; the count stays at the 2 calls from
  // typing "ab", and the note now names the committed character.
  QInputMethodEvent committed;
  committed.setCommitString(QString::fromUtf8("€"));
  QApplication::sendEvent(edit_, &committed);
  EXPECT_EQ(textOf(field_), "ab");
  EXPECT_EQ(calls().size(), 2u);
  EXPECT_EQ(QToolTip::text(), notice.arg(QString::fromUtf8("€")));
}

// Whatever comes in, the field holds one line: the text up to the first line
// break, a TAB as a space, no other control character.
struct LineCase {
  const char* name;
  const char* in;        // UTF-8, put in between "L" and "R"
  const char* expected;  // the field's text then
};
// Every case runs with each Entry, so each row is checked for paste, drop, input-method commit and
// a typed key event.
const LineCase kLineCases[] = {
    {"CrLf", "ab\r\ncd\r\n", "LabR"},
    {"Lf", "ab\ncd", "LabR"},
    {"LoneCr", "ab\rcd", "LabR"},
    {"BreakFirst", "\r\nab", "LR"},
    {"LineSeparator", "a\u2028b", "LaR"},
    {"Tab", "a\tb\t", "La b R"},
    {"Controls", "a\x01\x1b" "b\x7f", "LabR"},
    {"JapaneseThenBreak", "置換\r\n後", "L置換R"},
    {"RefusedAfterTheBreakIsNotWhatCameIn", "ok\n😀", "LokR"},
};
// PrintTo overloads make gtest print the short case or entry name instead of raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
enum class Entry { Pasted, Dropped, Committed, Typed };
const char* const kEntryNames[] = {"Pasted", "Dropped", "Committed", "Typed"};
void PrintTo(Entry e, std::ostream* os) { *os << kEntryNames[static_cast<int>(e)]; }

// Field already gives a shown, focused field, and the parameter pairs a LineCase with an Entry.
class FieldLine : public Field, public ::testing::WithParamInterface<std::tuple<LineCase, Entry>> {};

TEST_P(FieldLine, HoldsOneLineOfPrintableText) {
  const auto& [c, entry] = GetParam();
  // Starting from "LR" with the caret at 1 puts the incoming text between the two letters, so the
  // expected strings show what was kept and where.
  field_->setPropertyV(_WSNlabelString(), "LR");
  edit_->setCursorPosition(1);
  // Drops the value-change call caused by setting "LR", so only the calls made by the entry itself
  // remain.
  calls().clear();
  const QString in = QString::fromUtf8(c.in);
  switch (entry) {
    case Entry::Pasted:
      QApplication::clipboard()->setText(in);
      QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
      break;
    // Dropped at the centre of the caret rectangle, so the drop lands at the caret position set
    // above.
    case Entry::Dropped: {
      QMimeData mime;
      mime.setText(in);
      dropInto(edit_, edit_->inputMethodQuery(Qt::ImCursorRectangle).toRect().center(), mime);
      break;
    }
    case Entry::Committed: {
      QInputMethodEvent committed;
      committed.setCommitString(in);
      QApplication::sendEvent(edit_, &committed);
      break;
    }
    case Entry::Typed: {
      // Key code 0 with a text: the field gets text with no key meaning, as a key press from a
      // keyboard layout would bring it.
      QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, in);
      QApplication::sendEvent(edit_, &typed);
      break;
    }
  }
  EXPECT_EQ(edit_->text(), QString::fromUtf8(c.expected));
  // The field's bytes match the Shift_JIS form of the kept line, so the filtering happens before
  // conversion.
  EXPECT_EQ(textOf(field_), sj(c.expected));
  // A filtered paste must be a single undo step: undo returns to "LR" and redo gives the filtered
  // result back.
  if (entry == Entry::Pasted) {
    // One step to undo, and back.
    QTest::keyClick(edit_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit_->text(), QStringLiteral("LR"));
    QTest::keyClick(edit_, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(edit_->text(), QString::fromUtf8(c.expected));
  }
  // The caret follows what went in; typing goes on there.
  QTest::keyClick(edit_, Qt::Key_Z);
  const QString expected = QString::fromUtf8(c.expected);
  EXPECT_EQ(edit_->text(), expected.left(expected.size() - 1) + "zR");
}

// Names each generated test by joining the case name and the entry name, for example CrLfPasted.
std::string lineCaseName(const ::testing::TestParamInfo<std::tuple<LineCase, Entry>>& info) {
  return std::string(std::get<0>(info.param).name) + kEntryNames[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldLine,
                         ::testing::Combine(::testing::ValuesIn(kLineCases),
                                            ::testing::Values(Entry::Pasted, Entry::Dropped, Entry::Committed,
                                                              Entry::Typed)),
                         lineCaseName);

TEST_F(Field, KeepsOneLineWithinItsLimitAndFromTheProgram) {
  // The limit counts what is kept.
  field_->setPropertyV(_WSNlabelString(), std::string(62, 'x').c_str());
  edit_->end(false);
  QApplication::clipboard()->setText(QStringLiteral("abc\r\nd"));
  QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(textOf(field_), std::string(62, 'x') + "ab");

  field_->setPropertyV(_WSNlabelString(), "");
  // A first line longer than the limit is cut to 64 characters; the text after the break is
  // dropped.
  QApplication::clipboard()->setText(QString(70, QLatin1Char('y')) + "\nz");
  QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(textOf(field_), std::string(64, 'y'));

  // Text the program sets is held the same way, its bytes kept.
  const std::string sjText = sj("ソ") + "\tA";
  // A program-set text gets the same treatment: the TAB becomes a space and everything from the CR
  // LF on is dropped, with the bytes of "ソ" kept as they were.
  field_->setPropertyV(_WSNlabelString(), (sjText + "\r\nB").c_str());
  EXPECT_EQ(textOf(field_), sj("ソ") + " A");
  EXPECT_EQ(edit_->text(), QString::fromUtf8("ソ A"));
}

// The refusal note goes at the next edit or caret move, in a field and in the editor alike.
enum class NoteIn { Field, Editor };
enum class NextStep { ArrowKey, Letter, Paste, InputMethod, MousePress, Drop };
const char* const kNoteIn[] = {"Field", "Editor"};
const char* const kNextStep[] = {"ArrowKey", "Letter", "Paste", "InputMethod", "MousePress", "Drop"};
void PrintTo(NoteIn n, std::ostream* os) { *os << kNoteIn[static_cast<int>(n)]; }
void PrintTo(NextStep n, std::ostream* os) { *os << kNextStep[static_cast<int>(n)]; }

// Built on Widgets rather than Field because the target is either a line field or a multi-line
// editor.
class RefusalNote : public Widgets, public ::testing::WithParamInterface<std::tuple<NoteIn, NextStep>> {};

TEST_P(RefusalNote, GoesAtTheNextEditOrCaretMove) {
  const auto& [in, next] = GetParam();
  QWidget* target = nullptr;  // takes keys and input-method text
  QWidget* surface = nullptr;  // takes the mouse and drops
  if (in == NoteIn::Field) {
    auto* field = make<WSCvifield>(window_.get(), "newvifi_000");
    field->setPropertyV(_WSNwidth(), (ushort)200);
    field->setPropertyV(_WSNlabelString(), "abc");
    // In a line field one widget takes both the keys and the mouse.
    target = surface = editOf(field);
  } else {
    auto* editor = make<WSCtextField>(window_.get(), "newtext_000");
    editor->setPropertyV(_WSNwidth(), (ushort)300);
    editor->setPropertyV(_WSNheight(), (ushort)200);
    editor->setPropertyV(_WSNlabelString(), "abc");
    target = WSQwidget(editor);
    // The editor is a scroll area, so mouse presses and drops must go to its viewport, while keys
    // and input-method text go to the editor itself.
    auto* area = qobject_cast<QAbstractScrollArea*>(target);
    ASSERT_NE(area, nullptr);
    surface = area->viewport();
  }
  showWindow();
  target->setFocus();
  // Clears any tooltip left by an earlier test, so the note checked next comes from this refusal.
  QToolTip::hideText();

  // The refused commit must bring up the note before the next step is tried; ASSERT stops the case
  // if it does not.
  QInputMethodEvent refused;
  refused.setCommitString(QString::fromUtf8("😀"));
  QApplication::sendEvent(target, &refused);
  ASSERT_TRUE(QToolTip::isVisible());
  ASSERT_TRUE(QToolTip::text().startsWith(QString::fromUtf8("「😀」")));

  const QPoint at(5, 5);
  switch (next) {
    case NextStep::ArrowKey: QTest::keyClick(target, Qt::Key_Left); break;
    case NextStep::Letter: QTest::keyClick(target, Qt::Key_X); break;
    case NextStep::Paste:
      QApplication::clipboard()->setText(QStringLiteral("p"));
      QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
      break;
    case NextStep::InputMethod: {
      // A pre-edit string with no commit: composing alone counts as the next step.
      QInputMethodEvent composing(QString::fromUtf8("か"), {});
      QApplication::sendEvent(target, &composing);
      break;
    }
    case NextStep::MousePress: QTest::mousePress(surface, Qt::LeftButton, {}, at); break;
    case NextStep::Drop: {
      QMimeData mime;
      mime.setText(QStringLiteral("d"));
      // The drag-enter comes first, so the drop is sent after an enter event, the way a real drag
      // brings it.
      QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(surface, &enter);
      QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(surface, &dropped);
      break;
    }
  }
  EXPECT_FALSE(QToolTip::isVisible()) << "the note stays up";
}

// Names each generated test by joining the place and the step, for example FieldArrowKey.
std::string noteName(const ::testing::TestParamInfo<std::tuple<NoteIn, NextStep>>& info) {
  return std::string(kNoteIn[static_cast<int>(std::get<0>(info.param))]) +
         kNextStep[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusalNote,
                         ::testing::Combine(::testing::Values(NoteIn::Field, NoteIn::Editor),
                                            ::testing::Values(NextStep::ArrowKey, NextStep::Letter, NextStep::Paste,
                                                              NextStep::InputMethod, NextStep::MousePress,
                                                              NextStep::Drop)),
                         noteName);

TEST_F(Field, ContextMenuIsJapanese) {
  field_->setPropertyV(_WSNlabelString(), "abc");
  QStringList items;
  // Read the menu while it is up (inside its loop when it runs one), then close it.
  QTimer::singleShot(0, [&items] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) items << a->text().section(QLatin1Char('\t'), 0, 0);
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit_->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit_, &event);
  QCoreApplication::processEvents();

  ASSERT_FALSE(items.isEmpty()) << "no context menu came up";
  for (const char* japanese : {"元に戻す(&U)", "やり直す(&R)", "切り取り(&T)", "コピー(&C)", "貼り付け(&P)", "削除",
                               "すべてを選択"})
    EXPECT_TRUE(items.contains(QString::fromUtf8(japanese)))
        << japanese << " missing from " << items.join(", ").toStdString();
  // Matches a label made only of ASCII letters, "&", "." and spaces, so any item left in English
  // fails the check that follows.
  const QRegularExpression english(QStringLiteral("^[A-Za-z&. ]+$"));
  for (const QString& item : items) EXPECT_FALSE(english.match(item).hasMatch()) << item.toStdString();
}

TEST_F(Field, TakesNoInputWhileInsensitive) {
  // det 0 disables the Qt line edit, so the typed keys change nothing and run no value change.
  field_->setPropertyV(_WSNdet(), (uchar)0);
  EXPECT_FALSE(edit_->isEnabled());
  QTest::keyClicks(edit_, "abc");
  EXPECT_EQ(textOf(field_), "");
  EXPECT_TRUE(calls().empty());
}

TEST_F(Field, LineTakesTheAlignmentAndTheBackgroundColour) {
  const struct {
    unsigned char alignmentH;
    Qt::Alignment expected;
  } cases[] = {{0, Qt::AlignLeft}, {1, Qt::AlignRight}, {2, Qt::AlignHCenter}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.alignmentH));
    field_->setPropertyV(_WSNalignmentH(), c.alignmentH);
    EXPECT_EQ(edit_->alignment() & Qt::AlignHorizontal_Mask, c.expected);
  }
  field_->setPropertyV(_WSNbackColor(), "#123456");
  // The colour is set in the Active, Inactive and Disabled groups, so it does not change when
  // focus or sensitivity changes.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    EXPECT_EQ(edit_->palette().color(group, QPalette::Base), QColor(0x12, 0x34, 0x56)) << group;
}

// ---- push button ----

TEST_F(Widgets, ButtonActivatesOnClickSpaceAndEnterButNotWhenInsensitive) {
  auto* button = make<WSCvbtn>(window_.get(), "newvbtn_000");
  button->addProcedureV("change_ep", "change_ep", record<kActivate>, WSEV_ACTIVATE);
  showWindow();
  QWidget* w = WSQwidget(button);

  // A click, Space and Return each activate once, three calls in all. The button needs focus for
  // the two key presses.
  QTest::mouseClick(w, Qt::LeftButton);
  w->setFocus();
  QTest::keyClick(w, Qt::Key_Space);
  QTest::keyClick(w, Qt::Key_Return);
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[0].object, button);

  // Released away from the button: nothing.
  QTest::mousePress(w, Qt::LeftButton);
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(w->width() + 10, 5));
  EXPECT_EQ(calls().size(), 3u);

  // Once det is 0, neither a click nor Space activates.
  button->setPropertyV(_WSNdet(), (uchar)0);
  QTest::mouseClick(w, Qt::LeftButton);
  QTest::keyClick(w, Qt::Key_Space);
  EXPECT_EQ(calls().size(), 3u);
}

// ---- label ----

int countPixels(const QImage& image, bool (*match)(QColor)) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (match(image.pixelColor(x, y))) ++n;
  return n;
}

TEST_F(Widgets, EmbossedLabelDrawsItsTextInBothShadowColours) {
  auto* label = make<WSCvlabel>(window_.get(), "newvlab_000");
  // Sets shadow type -1, white background and pure red and blue shadow colours, so any pixel found
  // by the colour tests below comes from the shadows.
  label->setPropertyV(_WSNshadowType(), (char)-1);
  label->setPropertyV(_WSNbackColor(), "#ffffff");
  label->setPropertyV(_WSNtopShadowColor(), "#ff0000");
  label->setPropertyV(_WSNbottomShadowColor(), "#0000ff");
  label->setPropertyV(_WSNlabelString(), "MMMM");
  auto red = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
  auto blue = [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };

  // Without emboss the text draws in neither shadow colour; with emboss both colours appear.
  QImage plain = WSQwidget(label)->grab().toImage();
  EXPECT_EQ(countPixels(plain, red), 0);
  EXPECT_EQ(countPixels(plain, blue), 0);

  label->setPropertyV(_WSNemboss(), (uchar)1);
  QImage engraved = WSQwidget(label)->grab().toImage();
  EXPECT_GT(countPixels(engraved, red), 0);
  EXPECT_GT(countPixels(engraved, blue), 0);
}

// ---- pull-down menu ----

class Menu : public Widgets {
 protected:
  // The menu text is a comma list of label:procedure:key entries, where SP makes a separator. The
  // item procedures, added with -1, run by name, while value and activate are bound to their
  // events.
  void SetUp() override {
    Widgets::SetUp();
    bar_ = make<WSCmenuArea>(window_.get(), "newmenu_000");
    bar_->setPropertyV(_WSNheight(), (ushort)23);
    pull_ = new WSCpulldownMenu(bar_, "newpull_000");
    pull_->initialize();
    pull_->setPropertyV(_WSNmenuItems(), (sj("新規作成(N)") + ":new1:N,SP," + sj("終了(X)") + ":exit1:X").c_str());
    pull_->setPropertyV(_WSNshortcut(), "F");
    pull_->setPropertyV(_WSNlabelString(), sj("ファイル(F)").c_str());
    pull_->setPropertyV(_WSNvis(), (uchar)1);
    pull_->setPropertyV(_WSNwidth(), (ushort)75);
    pull_->setPropertyV(_WSNheight(), (ushort)21);
    pull_->addProcedureV("new1", "new1", record<kOther>, -1);
    pull_->addProcedureV("exit1", "exit1", record<kNamed>, -1);
    pull_->addProcedureV("value", "value", record<kValue>, WSEV_VALUE_CH);
    pull_->addProcedureV("activate", "activate", record<kActivate>, WSEV_ACTIVATE);
    // The QMenu is a child of the pull-down's own widget.
    menu_ = menuOf(pull_);
    ASSERT_NE(menu_, nullptr);
  }
  WSCmenuArea* bar_ = nullptr;
  WSCpulldownMenu* pull_ = nullptr;
  QMenu* menu_ = nullptr;
};

TEST_F(Menu, ChoosingAnItemRunsValueActivateThenTheItemsProcedureOnTheMenu) {
  const QList<QAction*> actions = menu_->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[0]->text(), QString::fromUtf8("新規作成(N)"));
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_EQ(actions[2]->text(), QString::fromUtf8("終了(X)"));

  // Triggering an item runs value change, then activate, then the item's own procedure, each on
  // the pull-down and not on the item.
  actions[2]->trigger();
  EXPECT_EQ(tags(), (std::vector<int>{kValue, kActivate, kNamed}));
  for (const Call& c : calls()) EXPECT_EQ(c.object, pull_);
}

TEST_F(Menu, AKeyLetterWhileOpenChoosesTheFirstItemWithThatKey) {
  showWindow();
  // F is the pull-down's shortcut letter, and the key is sent to the pull-down's own widget.
  QTest::keyClick(WSQwidget(pull_), Qt::Key_F);  // the access letter, to the menu itself
  ASSERT_TRUE(menu_->isVisible());
  // X is the key of 終了(X): the menu closes and that item runs, after value change and activate.
  QTest::keyClick(menu_, Qt::Key_X);
  EXPECT_FALSE(menu_->isVisible());
  EXPECT_EQ(tags(), (std::vector<int>{kValue, kActivate, kNamed}));

  calls().clear();
  // A mouse press also opens the menu; the lower-case "n" then chooses the item keyed N.
  QTest::mousePress(WSQwidget(pull_), Qt::LeftButton);
  ASSERT_TRUE(menu_->isVisible());
  QTest::keyClicks(menu_, "n");  // compared in upper case
  EXPECT_EQ(tags(), (std::vector<int>{kValue, kActivate, kOther}));
}

TEST_F(Menu, AltAndTheShortcutLetterOpensTheMenu) {
  QWidget* w = showWindow();
  EXPECT_FALSE(menu_->isVisible());
  // Alt+F sent to the main window opens the pull-down. Opening alone runs no procedure.
  QTest::keyClick(w, Qt::Key_F, Qt::AltModifier);
  EXPECT_TRUE(menu_->isVisible());
  menu_->hide();
  EXPECT_TRUE(calls().empty());
}

TEST_F(Menu, ItemsDoNotRunWhileAModalDialogIsUp) {
  QWidget* w = showWindow();
  // While a modal dialog is shown, triggering an item runs nothing; after hiding the dialog the
  // same trigger runs all three procedures.
  QDialog dialog(w);
  dialog.setModal(true);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  menu_->actions()[2]->trigger();
  EXPECT_TRUE(calls().empty());
  dialog.hide();
  menu_->actions()[2]->trigger();
  EXPECT_EQ(calls().size(), 3u);
}

// ---- anchors and menu strips ----

struct AnchorCase {
  const char* name;
  uchar left, right, top, bottom;
  // Right distance 490 is 640 - 150 and bottom distance 360 is 480 - 120.
  int x, y, width, height;  // expected after the parent grew by (100, 50)
};

void PrintTo(const AnchorCase& c, std::ostream* os) { *os << c.name; }

class Anchors : public Widgets, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(Anchors, ParentGrowthMovesOrStretchesAsTheFlagsSay) {
  const AnchorCase& c = GetParam();
  // At (100, 100), 50 x 20 in 640 x 480; each distance as in that layout.
  auto* label = make<WSCvlabel>(window_.get(), "newvlab_000");
  label->setPropertyV(_WSNx(), (short)100);
  label->setPropertyV(_WSNy(), (short)100);
  label->setPropertyV(_WSNwidth(), (ushort)50);
  label->setPropertyV(_WSNheight(), (ushort)20);
  label->setPropertyV(_WSNanchorLeft(), (ushort)100);
  label->setPropertyV(_WSNanchorRight(), (ushort)490);
  label->setPropertyV(_WSNanchorTop(), (ushort)100);
  label->setPropertyV(_WSNanchorBottom(), (ushort)360);
  label->setPropertyV(_WSNanchorLeftFlag(), c.left);
  label->setPropertyV(_WSNanchorRightFlag(), c.right);
  label->setPropertyV(_WSNanchorTopFlag(), c.top);
  label->setPropertyV(_WSNanchorBottomFlag(), c.bottom);

  // The user resizes the window.
  QWidget* w = showWindow();
  // 740 x 530 is 640 x 480 grown by 100 and 50.
  w->resize(740, 530);
  QApplication::processEvents();
  EXPECT_EQ(numberOf(window_.get(), _WSNwidth()), 740);
  // The toolkit's geometry properties and the Qt widget geometry must both show the new place.
  EXPECT_EQ(QRect(numberOf(label, _WSNx()), numberOf(label, _WSNy()), numberOf(label, _WSNwidth()),
                  numberOf(label, _WSNheight())),
            QRect(c.x, c.y, c.width, c.height));
  EXPECT_EQ(WSQwidget(label)->geometry(), QRect(c.x, c.y, c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, Anchors,
    ::testing::Values(AnchorCase{"none", 0, 0, 0, 0, 100, 100, 50, 20},
                      AnchorCase{"left_top", 1, 0, 1, 0, 100, 100, 50, 20},
                      AnchorCase{"right", 0, 1, 0, 0, 200, 100, 50, 20},
                      AnchorCase{"bottom", 0, 0, 0, 1, 100, 150, 50, 20},
                      AnchorCase{"right_bottom", 0, 1, 0, 1, 200, 150, 50, 20},
                      AnchorCase{"left_right_bottom", 1, 1, 0, 1, 100, 150, 150, 20},
                      AnchorCase{"all", 1, 1, 1, 1, 100, 100, 150, 70}),
    [](const ::testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.name); });

TEST_F(Widgets, MenuStripSpansItsParentAlsoAfterAResize) {
  auto* bar = make<WSCmenuArea>(window_.get(), "newmenu_000");
  // The 300 is ignored: the strip takes the window's 640 and later follows it to 800, in the
  // property and in the Qt widget.
  bar->setPropertyV(_WSNwidth(), (ushort)300);  // a strip's width follows its parent
  EXPECT_EQ(numberOf(bar, _WSNwidth()), 640);
  window_->setPropertyV(_WSNwidth(), (ushort)800);
  EXPECT_EQ(numberOf(bar, _WSNwidth()), 800);
  EXPECT_EQ(WSQwidget(bar)->width(), 800);

  // Inside a framed form: less twice the form's frame.
  auto* form = make<WSCform>(window_.get(), "newform_000");
  form->setPropertyV(_WSNwidth(), (ushort)200);
  // With shadow thickness 3 the inner strip is 200 - 2 x 3 = 194 wide, and after the form grows to
  // 250 it is 244.
  form->setPropertyV(_WSNshadowThickness(), (uchar)3);
  auto* inner = make<WSCmenuArea>(form, "newmenu_001");
  EXPECT_EQ(numberOf(inner, _WSNwidth()), 194);
  form->setPropertyV(_WSNwidth(), (ushort)250);
  EXPECT_EQ(numberOf(inner, _WSNwidth()), 244);
}

// ---- main window close ----

TEST_F(Widgets, ClosingTheWindowHidesItRunsExitAndShowingBringsItBackIntact) {
  auto* field = make<WSCvifield>(window_.get(), "newvifi_000");
  field->setPropertyV(_WSNlabelString(), "abc");
  window_->addProcedureV("exit_ep", "exit_ep", record<kExit>, WSEV_EXIT);
  QWidget* w = showWindow();

  // Closing hides the window and runs EXIT once; the window's vis is 0 both in the property and in
  // the recorded call.
  w->close();
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].object, window_.get());
  EXPECT_EQ(calls()[0].visible, 0);  // already hidden when EXIT runs
  EXPECT_EQ(numberOf(window_.get(), _WSNvis()), 0);
  EXPECT_FALSE(w->isVisible());

  // Showing again brings back the window and its child field with the field's text, both the bytes
  // and the Qt text.
  window_->setVisible(1);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(WSQwidget(field)->isVisible());
  EXPECT_EQ(textOf(field), "abc");
  EXPECT_EQ(editOf(field)->text(), QStringLiteral("abc"));

  // With "exit" 0 closing only hides.
  window_->setPropertyV(_WSNexit(), (uchar)0);
  w->close();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(calls().size(), 1u);
}

// The block runs in a child process. Closing a window that has no EXIT procedure must end the
// process with status 0; reaching std::exit(3) would fail the test.
TEST(WidgetsDeath, ClosingAWindowWithoutExitProceduresEndsTheProgram) {
  EXPECT_EXIT(
      {
        startToolkit();
        WSCmainWindow window(nullptr, "newwin000");
        window.setVisible(1);
        WSQwidget(&window)->close();
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---- images ----

TEST_F(Widgets, BuiltInImagesStandInWhenTheFilesAreMissing) {
  ::unsetenv("WSDIR");
  // With WSDIR unset the path finds no file, so each name must come from the built-in images.
  for (const char* name : {"pcreate", "pload", "psave"}) {
    const QPixmap image = WSQloadImage((std::string("$(WSDIR)/sys/pixmaps/") + name + ".xpm").c_str());
    EXPECT_FALSE(image.isNull()) << name;
    // 30 x 20 leaves a one-pixel frame on each side of a 32 x 22 button.
    EXPECT_LE(image.width(), 30) << name;  // fits a 32 x 22 tool button with its frame
    EXPECT_LE(image.height(), 20) << name;
  }
  for (const char* name : {"bi13", "bi23"})
    EXPECT_FALSE(WSQloadImage((std::string("$(WSDIR)/sys/pixmaps/") + name + ".xpm").c_str()).isNull()) << name;
  // A name with no built-in image and no file gives a null pixmap.
  EXPECT_TRUE(WSQloadImage("$(WSDIR)/sys/pixmaps/nosuch.xpm").isNull());
  // The application icon offers at least a 16 x 16 and a 32 x 32 size.
  const QList<QSize> sizes = WSQappIcon().availableSizes();
  EXPECT_TRUE(sizes.contains(QSize(16, 16)));
  EXPECT_TRUE(sizes.contains(QSize(32, 32)));

  // A tool-bar button shows the built-in image.
  auto* button = make<WSCvfbtn>(window_.get(), "newvfbt_000");
  // With no top margin, the middle pixel (16, 11) lies on the image and must differ from the
  // background at (1, 1).
  button->setPropertyV(_WSNmarginTop(), (uchar)0);
  button->setPropertyV(_WSNlabelPixmap(), "$(WSDIR)/sys/pixmaps/psave.xpm");
  button->setPropertyV(_WSNwidth(), (ushort)32);
  button->setPropertyV(_WSNheight(), (ushort)22);
  const QImage drawn = WSQwidget(button)->grab().toImage();
  const QColor back = drawn.pixelColor(1, 1);
  EXPECT_NE(drawn.pixelColor(16, 11), back);
}

TEST_F(Widgets, AnImageFileThatLoadsWinsOverTheBuiltInOne) {
  // Writes a 3 x 2 XPM for pload and an unreadable file for psave, then points WSDIR at the
  // folder.
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("sys/pixmaps"));
  QFile tiny(dir.filePath("sys/pixmaps/pload.xpm"));
  ASSERT_TRUE(tiny.open(QIODevice::WriteOnly));
  tiny.write("/* XPM */\nstatic char* t[] = {\"3 2 1 1\", \". c #ff0000\", \"...\", \"...\"};\n");
  tiny.close();
  QFile broken(dir.filePath("sys/pixmaps/psave.xpm"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not an image");
  broken.close();
  ::setenv("WSDIR", dir.path().toLocal8Bit().constData(), 1);
  // The readable file is used; the unreadable one falls back to the built-in image of the same
  // name.
  EXPECT_EQ(WSQloadImage("$(WSDIR)/sys/pixmaps/pload.xpm").size(), QSize(3, 2));
  EXPECT_EQ(WSQloadImage("$(WSDIR)/sys/pixmaps/psave.xpm").size(), WSQbuiltinImage("psave").size());
  ::unsetenv("WSDIR");
}

// ---- balloon help ----

void enter(QWidget* w) {
  const QPointF local(5, 5);
  QEnterEvent event(local, local, w->mapToGlobal(local));
  QApplication::sendEvent(w, &event);
}

TEST_F(Widgets, BalloonShowsItsTextFourTicksAfterThePointerEntersUntilAPress) {
  // The balloon finds its client by object name, and the client already exists here.
  auto* button = make<WSCvfbtn>(window_.get(), "newvfbt_000");
  auto* balloon = make<WSCvballoonHelp>(window_.get(), "newvbal_000");
  balloon->setPropertyV(_WSNclient(), "newvfbt_000");
  balloon->setPropertyV(_WSNlabelString(), sj("新規作成").c_str());
  showWindow();
  QWidget* w = WSQwidget(button);

  enter(w);
  // After three application-timer ticks there is no balloon; the fourth tick shows it with the
  // label's text.
  for (int i = 0; i < 3; ++i) WSGIappTimer()->tick();
  EXPECT_FALSE(QToolTip::isVisible());
  WSGIappTimer()->tick();
  ASSERT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QString::fromUtf8("新規作成"));

  // A press hides the balloon; qWaitFor gives the hiding time to take effect.
  QTest::mousePress(w, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
  QTest::mouseRelease(w, Qt::LeftButton);

  // Leaving before the balloon is due cancels it.
  enter(w);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(w, &leave);
  for (int i = 0; i < 5; ++i) WSGIappTimer()->tick();
  EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(Widgets, BalloonWhoseClientDidNotExistYetAttachesNothing) {
  // The client name is set before any object with that name exists, and the button made later does
  // not get the balloon.
  auto* balloon = make<WSCvballoonHelp>(window_.get(), "newvbal_000");
  balloon->setPropertyV(_WSNclient(), "newvfbt_000");
  balloon->setPropertyV(_WSNlabelString(), "later");
  auto* button = make<WSCvfbtn>(window_.get(), "newvfbt_000");
  showWindow();
  enter(WSQwidget(button));
  for (int i = 0; i < 5; ++i) WSGIappTimer()->tick();
  EXPECT_FALSE(QToolTip::isVisible());
}

}  // namespace
