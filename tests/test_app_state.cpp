// The program at start-up and its document state: registered procedures,
// fonts, the window's first look and layout, and how typing moves the state
// and enables the input fields and the replace button.

#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include "textview_qt.h"
#include <functional>
#include <string>
#include <vector>

#include "WSCfunctionRegister.h"
#include "WSGFfont.h"
#include <QScrollBar>

#include "apphelpers.h"
#include "fonts_qt.h"

namespace apptest {
namespace {

// Runs of the editor's value-change procedures, counted by a procedure of our own.
int editorValueChanges = 0;
void countValueChange(WSCbase*) { ++editorValueChanges; }

}  // namespace

TEST(AppStartUp, GlobalsHoldTheirStartValuesBeforeAndAfterStart) {
  EXPECT_EQ(text_update, 2);
  EXPECT_STREQ(full_path.getString(), "");
  startProgram();
  EXPECT_EQ(text_update, 2);
  EXPECT_STREQ(full_path.getString(), "");
}

TEST(AppStartUp, RegisterMapsTheElevenProcedureNames) {
  const struct {
    const char* name;
    WSCprocedureFunc func;
  } procedures[] = {
      {"exit_ep", exit_ep}, {"text_input_ep", text_input_ep}, {"open1", open1},   {"exit1", exit1},
      {"new1", new1},       {"save1", save1},                 {"save2", save2},   {"explanation1", explanation1},
      {"version1", version1}, {"input_ep", input_ep},         {"change_ep", change_ep},
  };
  for (const auto& p : procedures) EXPECT_EQ(WSGIappFunctionList()->lookup(p.name), p.func) << p.name;
  EXPECT_EQ(WSGIappFunctionList()->lookup("delayproc"), nullptr);
}

TEST_F(AppTest, StartUpFontsAreTheProgramsTable) {
  const char* table[] = {
      u8"12,0,0,0,400,0,0,0,128,3,2,1,50,ＭＳ Ｐゴシック", u8"15,0,0,0,400,0,0,0,128,3,2,1,1,ＭＳ ゴシック",
      u8"17,0,0,0,400,0,0,0,128,3,2,1,1,ＭＳ ゴシック",    u8"19,0,0,0,400,0,0,0,128,3,2,1,1,ＭＳ ゴシック",
      u8"22,0,0,0,400,0,0,0,128,3,2,1,1,ＭＳ ゴシック",    u8"24,0,0,0,400,0,0,0,128,3,2,1,1,ＭＳ ゴシック",
      u8"26,0,0,0,400,0,0,0,128,3,2,1,1,ＭＳ ゴシック",    u8"34,0,0,0,400,0,0,0,128,3,2,1,1,ＭＳ ゴシック",
  };
  for (int i = 0; i < 8; ++i) {
    ASSERT_NE(WSGFfontDescription(i), nullptr) << i;
    EXPECT_STREQ(WSGFfontDescription(i), table[i]) << "font " << i;
  }
}

// The Windows faces are drawn with the fonts made to stand in for them, with
// Noto CJK behind for characters they lack; a line is as high as the table says.
TEST_F(AppTest, FontsUseTheStandInFacesAtTheTablesHeights) {
  const struct {
    int font;
    const char* family;
    const char* fallback;
    int height;
  } rows[] = {
      {0, "IPAPGothic", "Noto Sans CJK JP", 12},
      {1, "IPAGothic", "Noto Sans Mono CJK JP", 15},
      {7, "IPAGothic", "Noto Sans Mono CJK JP", 34},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.font);
    const QFont font = WSQfont(r.font);
    ASSERT_FALSE(font.families().isEmpty());
    EXPECT_EQ(font.families().front(), QString::fromLatin1(r.family));
    EXPECT_TRUE(font.families().contains(QString::fromLatin1(r.fallback)));
    EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(r.family)) << "installed (scripts/deps)";
    // The em is the table's height; Qt adds the faces' Windows descent to the
    // line, which keeps it within a tenth of the em (Noto CJK's is 1.45 em).
    const int line = QFontMetrics(font).height();
    EXPECT_EQ(font.pixelSize(), r.height);
    EXPECT_GE(line, r.height);
    EXPECT_LE(line, r.height * 1.1);
  }
}

// Qt's own widgets (the dialogs' buttons, their context menus) take no font
// from the program: they draw in the application's font, which is font 0.
TEST_F(AppTest, QtsOwnWidgetsDrawInTheProgramsFont) {
  const QFont program = WSQfont(0);
  EXPECT_EQ(QApplication::font().families(), program.families());
  EXPECT_EQ(QApplication::font().pixelSize(), program.pixelSize());
  QPushButton* button = WSQwidget(newmess_000)->findChild<QPushButton*>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(QFontInfo(button->font()).family(), QFontInfo(program).family());
  EXPECT_EQ(QFontInfo(button->font()).pixelSize(), program.pixelSize());
}

// The captions beside the input fields, as drawn: each stands within the
// height of its field, centred on it.
TEST_F(AppTest, CaptionsLineUpWithTheirFields) {
  typeIntoEditor("x");  // the captions are drawn plainly from now on
  ASSERT_EQ(numberOf(newvlab_000, _WSNemboss()), 0);
  QWidget* win = WSQwidget(newwin000);
  QWidget* captions = WSQwidget(newvlab_000);
  const QImage image = captions->grab().toImage();
  const int top = captions->mapTo(win, QPoint(0, 0)).y();
  // Rows with dark ink, grouped into bands of text.
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < image.width() && !ink; ++x) ink = qGray(image.pixel(x, y)) < 96;
    if (!ink) continue;
    if (!bands.empty() && bands.back().second == top + y - 1)
      bands.back().second = top + y;
    else
      bands.push_back({top + y, top + y});
  }
  ASSERT_EQ(bands.size(), 2u) << "two captions";
  WSCbase* fields[] = {newvifi_000, newvifi_001};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const QRect field(WSQwidget(fields[i])->mapTo(win, QPoint(0, 0)), WSQwidget(fields[i])->size());
    EXPECT_GE(bands[i].first, field.top());
    EXPECT_LE(bands[i].second, field.bottom());
    const double inkCentre = (bands[i].first + bands[i].second) / 2.0;
    const double fieldCentre = (field.top() + field.bottom()) / 2.0;
    EXPECT_NEAR(inkCentre, fieldCentre, 3.0);
  }
}

TEST_F(AppTest, StartStateOfWindowAndInputArea) {
  const struct {
    const char* what;
    WSCbase* object;
    const char* property;
    std::string text;  // expected text, or empty to compare the number
    long number;
  } rows[] = {
      {"editor text", newtext_000, _WSNlabelString(), "", 0},
      {"search det", newvifi_000, _WSNdet(), "", 0},
      {"search colour", newvifi_000, _WSNbackColor(), "#c8c8c8", 0},
      {"search text", newvifi_000, _WSNlabelString(), "", 0},
      {"replacement det", newvifi_001, _WSNdet(), "", 0},
      {"replacement colour", newvifi_001, _WSNbackColor(), "#c8c8c8", 0},
      {"replacement text", newvifi_001, _WSNlabelString(), "", 0},
      {"button det", newvbtn_000, _WSNdet(), "", 0},
      {"label emboss", newvlab_000, _WSNemboss(), "", 1},
      {"title", newwin000, _WSNtitleString(), "Velquist", 0},
      {"window x", newwin000, _WSNx(), "", 180},
      {"window y", newwin000, _WSNy(), "", 100},
      {"window width", newwin000, _WSNwidth(), "", 640},
      {"window height", newwin000, _WSNheight(), "", 480},
  };
  for (const auto& r : rows) {
    if (r.text.empty() && r.property != _WSNlabelString())
      EXPECT_EQ(numberOf(r.object, r.property), r.number) << r.what;
    else
      EXPECT_EQ(stringOf(r.object, r.property), r.text) << r.what;
  }
  QWidget* win = WSQwidget(newwin000);
  ASSERT_NE(win, nullptr);
  EXPECT_TRUE(win->isVisible());
  EXPECT_EQ(win->windowTitle(), QStringLiteral("Velquist"));
  EXPECT_EQ(win->size(), QSize(640, 480));
  EXPECT_EQ(win->pos(), QPoint(180, 100));
  EXPECT_FALSE(fieldEdit(newvifi_000)->isEnabled());
  EXPECT_FALSE(fieldEdit(newvifi_001)->isEnabled());
  EXPECT_FALSE(WSQwidget(newvbtn_000)->isEnabled());
  EXPECT_TRUE(editorView()->shownText().isEmpty());
}

// ---- layout ----------------------------------------------------------------

struct Resize {
  int dw, dh;
};
void PrintTo(const Resize& r, std::ostream* os) { *os << "resized by " << r.dw << " x " << r.dh; }
class AppLayout : public AppTest, public ::testing::WithParamInterface<Resize> {};

TEST_P(AppLayout, ChildrenFollowTheirAnchors) {
  const int dw = GetParam().dw, dh = GetParam().dh;
  QWidget* win = WSQwidget(newwin000);
  win->resize(640 + dw, 480 + dh);
  QCoreApplication::processEvents();
  ASSERT_EQ(win->size(), QSize(640 + dw, 480 + dh));
  const struct {
    const char* what;
    WSCbase* object;
    QRect expected;
  } rows[] = {
      {"menu bar", newmenu_000, QRect(0, 0, 640 + dw, 23)},
      {"tool bar", newmenu_001, QRect(0, 23, 640 + dw, 24)},
      {"editor", newtext_000, QRect(25, 75, 600 + dw, 325 + dh)},
      {"text label", newvlab_001, QRect(25, 54, 98, 28)},
      {"search field", newvifi_000, QRect(122, 422 + dh, 380 + dw, 20)},
      {"replacement field", newvifi_001, QRect(122, 445 + dh, 380 + dw, 20)},
      {"replace button", newvbtn_000, QRect(515 + dw, 440 + dh, 110, 25)},
  };
  for (const auto& r : rows) {
    QWidget* w = WSQwidget(r.object);
    ASSERT_NE(w, nullptr) << r.what;
    EXPECT_EQ(QRect(w->mapTo(win, QPoint(0, 0)), w->size()), r.expected) << r.what;
  }
  // The captions keep their left edge and height and stay 8 above the bottom.
  QWidget* captions = WSQwidget(newvlab_000);
  EXPECT_EQ(captions->mapTo(win, QPoint(0, 0)), QPoint(25, 417 + dh));
  EXPECT_EQ(captions->height(), 55);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AppLayout,
                         ::testing::Values(Resize{0, 0}, Resize{160, 120}, Resize{-100, -60}, Resize{400, 0}),
                         [](const auto& info) {
                           auto n = [](int v) { return (v < 0 ? "minus" : "") + std::to_string(v < 0 ? -v : v); };
                           return "by_" + n(info.param.dw) + "_" + n(info.param.dh);
                         });

// Shrunk as far as the user can, the window stops where a widget would stop
// being of use, or would cover another: at its smallest each field shows ten
// full-width characters, the editor three whole lines above its sideways
// scroll bar, and the replace button is whole. No widget then covers more of
// another than at the start (the labels overlap the editor's and the fields'
// edges by a few pixels by design), and none leaves the window.
TEST_F(AppTest, AtItsSmallestEveryWidgetStaysOfUseAndNoneCoversAnother) {
  QWidget* win = WSQwidget(newwin000);
  std::vector<QWidget*> widgets;
  for (QWidget* w : win->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisible() && !w->isWindow()) widgets.push_back(w);
  ASSERT_EQ(widgets.size(), 8u) << "menu bar, tool bar, editor, two labels, two fields, button, and nothing else";
  auto covered = [&] {
    std::vector<long long> areas;
    for (size_t i = 0; i < widgets.size(); ++i)
      for (size_t j = i + 1; j < widgets.size(); ++j) {
        const QRect both = widgets[i]->geometry().intersected(widgets[j]->geometry());
        areas.push_back(both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height());
      }
    return areas;
  };
  const std::vector<long long> atStart = covered();

  // Five lines, the first too long for the editor: its sideways scroll bar shows.
  newtext_000->setPropertyV(_WSNlabelString(), (std::string(400, 'W') + "\nline2\nline3\nline4\nline5").c_str());
  const std::string tenWide = sj("あいうえおかきくけこ");
  for (WSCbase* field : {newvifi_000, newvifi_001}) field->setPropertyV(_WSNlabelString(), tenWide.c_str());
  ASSERT_EQ(textOf(newvifi_001), tenWide);

  const QSize least = win->minimumSize();
  for (const QSize& wanted : {QSize(200, 150), QSize(100, 60), QSize(249, 480), QSize(640, 144)}) {
    SCOPED_TRACE(testing::Message() << wanted.width() << " x " << wanted.height());
    win->resize(wanted);
    QCoreApplication::processEvents();
    EXPECT_EQ(win->size(), wanted.expandedTo(least));
    const std::vector<long long> now = covered();
    for (size_t k = 0; k < now.size(); ++k) EXPECT_LE(now[k], atStart[k]) << "pair " << k;
    for (QWidget* w : widgets) EXPECT_TRUE(win->rect().contains(w->geometry())) << w->metaObject()->className();
  }
  win->resize(1, 1);
  QCoreApplication::processEvents();
  ASSERT_EQ(win->size(), least);

  for (WSCbase* field : {newvifi_000, newvifi_001}) {
    SCOPED_TRACE(field->getInstanceName());
    QLineEdit* edit = fieldEdit(field);
    edit->end(false);
    // All ten in view with the caret after them: the field has not scrolled.
    EXPECT_EQ(edit->cursorPositionAt(QPoint(1, edit->height() / 2)), 0);
    EXPECT_LE(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().right(), edit->width());
  }

  WSQtextView* editor = editorView();
  cursorToStart(editor);
  QCoreApplication::processEvents();
  EXPECT_TRUE(editor->horizontalScrollBar()->isVisible());
  const QImage image = editor->viewport()->grab().toImage();
  // Rows with dark ink, grouped into bands of text; a band that touches the
  // viewport's bottom edge is a line cut off.
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < image.width() && !ink; ++x) ink = qGray(image.pixel(x, y)) < 96;
    if (!ink) continue;
    if (!bands.empty() && bands.back().second == y - 1)
      bands.back().second = y;
    else
      bands.push_back({y, y});
  }
  if (!bands.empty() && bands.back().second == image.height() - 1) bands.pop_back();
  EXPECT_GE(bands.size(), 3u) << "whole lines in a viewport " << image.height() << " high";

  QWidget* button = WSQwidget(newvbtn_000);
  EXPECT_EQ(button->size(), QSize(110, 25));
  EXPECT_TRUE(win->rect().contains(button->geometry()));
}

// ---- document state ----------------------------------------------------------

class AppState : public AppTest {
 protected:
  bool buttonEnabled() { return numberOf(newvbtn_000, _WSNdet()) == 1 && WSQwidget(newvbtn_000)->isEnabled(); }
  bool inputsActive() {
    bool active = numberOf(newvlab_000, _WSNemboss()) == 0;
    for (WSCbase* f : {newvifi_000, newvifi_001})
      active = active && numberOf(f, _WSNdet()) == 1 && stringOf(f, _WSNbackColor()) == "DEF11" &&
               fieldEdit(f)->isEnabled();
    return active;
  }
};

TEST_F(AppState, FirstCharacterTypedMakesANewDocumentWithText) {
  typeIntoEditor("x");
  EXPECT_EQ(text_update, 3);
  EXPECT_EQ(editorBytes(), "x");
  EXPECT_TRUE(inputsActive());
  EXPECT_FALSE(buttonEnabled());
}

TEST_F(AppState, ButtonFollowsTextAndBothStrings) {
  QLineEdit* search = fieldEdit(newvifi_000);
  QLineEdit* replacement = fieldEdit(newvifi_001);
  WSQtextView* editor = editorView();
  const struct {
    const char* step;
    std::function<void()> act;
    int state;
    bool button;
  } steps[] = {
      {"text typed", [] { typeIntoEditor("ab"); }, 3, false},
      {"search typed", [] { typeIntoField(newvifi_000, "a"); }, 3, false},
      {"replacement typed", [] { typeIntoField(newvifi_001, "z"); }, 3, true},
      {"replacement emptied", [&] { backspace(replacement); }, 3, false},
      {"replacement typed again", [] { typeIntoField(newvifi_001, "y"); }, 3, true},
      {"search emptied", [&] { backspace(search); }, 3, false},
      {"search typed again", [] { typeIntoField(newvifi_000, "b"); }, 3, true},
      {"editor emptied", [&] { backspace(editor, 2); }, 3, false},
      {"text typed again", [] { typeIntoEditor("c"); }, 3, true},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(text_update, s.state) << s.step;
    EXPECT_EQ(buttonEnabled(), s.button) << s.step;
    EXPECT_TRUE(inputsActive()) << s.step;
  }
  EXPECT_EQ(editorBytes(), "c");
  EXPECT_EQ(textOf(newvifi_000), "b");
  EXPECT_EQ(textOf(newvifi_001), "y");
}

TEST_F(AppState, EditUndoneByHandInAnUnchangedDocumentStillCounts) {
  typeIntoEditor("abc");
  text_update = 0;  // as after a save
  typeIntoEditor("x");
  EXPECT_EQ(text_update, 1);
  backspace(editorView());
  EXPECT_EQ(editorBytes(), "abc");
  EXPECT_EQ(text_update, 1);
}

struct StateReplace {
  const char* what;
  const char* search;
  const char* replacement;
  const char* after;
  int count;
  int state;
  int valueChanges;
};
void PrintTo(const StateReplace& c, std::ostream* os) { *os << c.what; }
class AppStateReplace : public AppState, public ::testing::WithParamInterface<StateReplace> {};

TEST_P(AppStateReplace, ReplaceInAnUnchangedDocument) {
  const StateReplace& c = GetParam();
  typeIntoEditor("abcab");
  typeIntoField(newvifi_000, c.search);
  typeIntoField(newvifi_001, c.replacement);
  ASSERT_TRUE(buttonEnabled());
  text_update = 0;
  newtext_000->addProcedureV("count", "count", countValueChange, 3);
  editorValueChanges = 0;
  answerNext(u8"閉じる");
  pressReplace();
  EXPECT_EQ(editorBytes(), c.after);
  EXPECT_EQ(textOf(newmess_004), sj((u8"置換件数は、" + std::to_string(c.count) + u8"件です！").c_str()));
  EXPECT_EQ(text_update, c.state);
  EXPECT_EQ(editorValueChanges, c.valueChanges);
  EXPECT_TRUE(buttonEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, AppStateReplace,
                         ::testing::Values(StateReplace{"NothingFound", "zz", "y", "abcab", 0, 0, 0},
                                           StateReplace{"SameText", "ab", "ab", "abcab", 2, 0, 0},
                                           StateReplace{"Changed", "ab", "q", "qcq", 2, 1, 1}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace apptest
