// Dialogs: popup results, buttons, focus, placement, modality, children,
// the shared message dialog and the file dialog's folder and name rules.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WSCdialog.h"
#include "WSCfileSelect.h"
#include "WSCmessageDialog.h"
#include "WSDappDev.h"
#include "looks_qt.h"
#include "qt_printers.h"
#include "sjiscodec_qt.h"
#include "support.h"

namespace {

using namespace support;

// Null when the object's widget is not a QDialog; popupWith checks this with EXPECT_NE.
QDialog* windowOf(WSCbase* dialog) { return qobject_cast<QDialog*>(WSQwidget(dialog)); }

// Texts of the buttons that shownButtons reports, in its order, so a test can compare the whole
// visible row as one list.
std::vector<std::string> buttonTexts(QDialog* w) {
  std::vector<std::string> texts;
  for (QPushButton* b : shownButtons(w)) texts.push_back(b->text().toStdString());
  return texts;
}

void click(QDialog* w, const char* utf8) {
  QPushButton* b = buttonLabelled(w, utf8);
  // ASSERT_NE returns only from this helper, not from the calling test; the failure is still
  // recorded and the click is skipped.
  ASSERT_NE(b, nullptr) << "no button " << utf8;
  QTest::mouseClick(b, Qt::LeftButton);
}

// Pops the dialog up and runs `whileShown` inside its event loop. A dialog
// still open 5 s later is ended with -99.
long popupWith(WSCbaseDialog* dialog, std::function<void(QDialog*)> whileShown) {
  QDialog* w = windowOf(dialog);
  EXPECT_NE(w, nullptr);
  bool ran = false;
  // With delay 0 the callback runs only once popup's event loop is processing events, which is why
  // it can expect the window to be visible.
  QTimer::singleShot(0, w, [&] {
    ran = true;
    EXPECT_TRUE(w->isVisible());
    whileShown(w);
  });
  // A local timer: it stops when popupWith returns, so it fires only for a popup that is still
  // running after 5 s.
  QTimer rescue;
  rescue.setSingleShot(true);
  QObject::connect(&rescue, &QTimer::timeout, w, [w] {
    ADD_FAILURE() << "dialog still open";
    w->done(-99);
  });
  rescue.start(5000);
  const long result = dialog->popup();
  // ran stays false if popup returned before its event loop delivered the callback.
  EXPECT_TRUE(ran);
  EXPECT_FALSE(w->isVisible()) << "hidden after popup";
  return result;
}

// A toolkit object around a plain widget: a main window with one button, or
// a box inside a dialog.
class Native : public WSCbase {
 public:
  // The widget is handed to the toolkit object; the tests never delete it themselves.
  Native(WSCbase* parent, const char* name, QWidget* widget) : WSCbase(parent, name) { setNativeWidget(widget); }
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test initializes the device itself before any dialog is made.
    WSGFdeviceInitialize();
    WSGIappDev()->initialize();
  }
  template <class T>
  T* make(WSCbase* parent = nullptr, const char* name = "dlg") {
    auto* o = new T(parent, name);
    o->initialize();
    // Only objects without a parent go into owned_ and are deleted after the test; parented ones
    // are not deleted here.
    if (!parent) owned_.emplace_back(o);
    return o;
  }
  std::vector<std::unique_ptr<WSCbase>> owned_;
};

enum Kind { kBase, kMessage, kPlain, kFile };

// Returns an initialized dialog that the caller owns; the tests hold it in a unique_ptr.
WSCbaseDialog* makeKind(Kind kind) {
  WSCbaseDialog* d = nullptr;
  switch (kind) {
    case kBase: d = new WSCbaseDialog(nullptr, "d"); break;
    case kMessage: d = new WSCmessageDialog(nullptr, "d"); break;
    case kPlain: d = new WSCdialog(nullptr, "d"); break;
    case kFile: d = new WSCfileSelect(nullptr, "d"); break;
  }
  d->initialize();
  return d;
}

struct Prop {
  const char* name;
  long number;       // used when text is null
  const char* text;  // UTF-8, passed as Shift_JIS
};

void setProps(WSCbase* o, const std::vector<Prop>& props) {
  for (const Prop& p : props) {
    // The value types the program uses: positions short, sizes and anchor
    // distances unsigned short, switches unsigned char.
    const std::string name = p.name;
    const bool isShort = name == "x" || name == "y";
    const bool isUshort = name == "width" || name == "height" ||
                          (name.compare(0, 6, "anchor") == 0 && name.find("Flag") == std::string::npos);
    if (p.text)
      o->setPropertyV(p.name, sj(p.text).c_str());
    else if (isUshort)
      o->setPropertyV(p.name, static_cast<unsigned short>(p.number));
    else if (isShort)
      o->setPropertyV(p.name, static_cast<short>(p.number));
    else
      o->setPropertyV(p.name, static_cast<unsigned char>(p.number));
  }
}

// no = 1 shows the No button that a message dialog hides by default, giving three buttons.
const std::vector<Prop> kQuestion = {{"no", 1, nullptr},
                                     {"okString", 0, "はい"},
                                     {"noString", 0, "いいえ"},
                                     {"cancelString", 0, "キャンセル"}};
const std::vector<Prop> kExitQuestion = {{"okString", 0, "はい"}, {"cancelString", 0, "いいえ"}};
// ok = 0 hides OK, so only the relabelled Cancel button remains.
const std::vector<Prop> kFailure = {{"ok", 0, nullptr}, {"cancelString", 0, "閉じる"}};
// Hides both OK and No on a plain dialog, which otherwise shows all three.
const std::vector<Prop> kPlainClose = {{"ok", 0, nullptr}, {"no", 0, nullptr}, {"cancelString", 0, "閉じる"}};

// ---------------------------------------------------------------- results

TEST_F(DialogTest, EachButtonGivesItsResult) {
  struct Case {
    Kind kind;
    std::vector<Prop> props;
    const char* press;
    long expected;
  } cases[] = {
      {kMessage, kQuestion, "はい", 1},
      {kMessage, kQuestion, "いいえ", 2},
      {kMessage, kQuestion, "キャンセル", 0},
      // No No button: "いいえ" labels Cancel.
      {kMessage, kExitQuestion, "いいえ", 0},
      {kMessage, kExitQuestion, "はい", 1},
      {kMessage, kFailure, "閉じる", 0},
      {kPlain, kPlainClose, "閉じる", 0},
      {kBase, {}, "OK", 1},
      {kBase, {}, "NO", 2},
      {kBase, {}, "Cancel", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    std::unique_ptr<WSCbaseDialog> d(makeKind(c.kind));
    setProps(d.get(), c.props);
    EXPECT_EQ(popupWith(d.get(), [&](QDialog* w) { click(w, c.press); }), c.expected);
    // The dialog serves again with the same buttons.
    EXPECT_EQ(popupWith(d.get(), [&](QDialog* w) { click(w, c.press); }), c.expected);
  }
}

// Focus starts on the first shown button: NO when OK is hidden, and Cancel when both are hidden.
// Return presses the focused button and yields its result. Escape and the close box yield 0 even
// with OK focused.
TEST_F(DialogTest, KeysCloseBoxAndFocus) {
  enum Way { kEnter, kEscape, kCloseBox };
  struct Case {
    std::vector<Prop> props;
    Way way;
    const char* focused;
    long expected;
  } cases[] = {
      {{}, kEnter, "OK", 1},
      {{{"ok", 0, nullptr}}, kEnter, "NO", 2},
      {{{"ok", 0, nullptr}, {"no", 0, nullptr}}, kEnter, "Cancel", 0},
      {{}, kEscape, "OK", 0},
      {{}, kCloseBox, "OK", 0},
      {kQuestion, kCloseBox, "はい", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "way " << c.way << " focus " << c.focused);
    std::unique_ptr<WSCbaseDialog> d(makeKind(kBase));
    setProps(d.get(), c.props);
    const long r = popupWith(d.get(), [&](QDialog* w) {
      auto* focus = qobject_cast<QPushButton*>(w->focusWidget());
      ASSERT_NE(focus, nullptr);
      EXPECT_EQ(focus->text(), QString::fromUtf8(c.focused));
      switch (c.way) {
        case kEnter: QTest::keyClick(focus, Qt::Key_Return); break;
        case kEscape: QTest::keyClick(focus, Qt::Key_Escape); break;
        case kCloseBox: w->close(); break;
      }
    });
    EXPECT_EQ(r, c.expected);
  }
}

// Calling popup on a dialog that is already up returns -1 without showing it again. The click that
// follows still ends the outer popup with 1.
TEST_F(DialogTest, NestedPopupOfTheSameDialogGivesMinusOne) {
  auto* d = make<WSCmessageDialog>();
  long inner = 0;
  EXPECT_EQ(popupWith(d,
                      [&](QDialog* w) {
                        inner = d->popup();
                        click(w, "OK");
                      }),
            1);
  EXPECT_EQ(inner, -1);
}

// ---------------------------------------------------------------- looks

TEST_F(DialogTest, ButtonsShownPerClassAndSwitches) {
  struct Case {
    Kind kind;
    std::vector<Prop> props;
    std::vector<std::string> buttons;
  } cases[] = {
      {kBase, {}, {"OK", "NO", "Cancel"}},
      {kMessage, {}, {"OK", "Cancel"}},
      {kFile, {}, {"OK", "Cancel"}},
      {kPlain, {}, {"OK", "NO", "Cancel"}},
      {kMessage, {{"no", 1, nullptr}}, {"OK", "NO", "Cancel"}},
      {kMessage, {{"ok", 0, nullptr}}, {"Cancel"}},
      {kPlain, {{"ok", 0, nullptr}, {"no", 0, nullptr}}, {"Cancel"}},
      {kMessage, kQuestion, {"はい", "いいえ", "キャンセル"}},
      {kFile, {{"okString", 0, "保存"}, {"cancelString", 0, "キャンセル"}}, {"保存", "キャンセル"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " first " << c.buttons.front());
    std::unique_ptr<WSCbaseDialog> d(makeKind(c.kind));
    setProps(d.get(), c.props);
    d->setPropertyV("width", static_cast<unsigned short>(350));
    popupWith(d.get(), [&](QDialog* w) {
      EXPECT_EQ(buttonTexts(w), c.buttons);
      // Client size: as set, 100 high by default; the buttons sit inside.
      EXPECT_EQ(w->size(), QSize(350, 100));
      // Every shown button must lie wholly inside the 350 by 100 client area.
      for (QPushButton* b : shownButtons(w)) EXPECT_TRUE(w->rect().contains(b->geometry())) << b->x();
      w->reject();
    });
  }
}

// With defaultPosition 1, x and y are overridden and the dialog is centred on the primary screen.
// On a 1920-wide screen with width 201, x = (1920 - 201) / 2 = 859 by integer division. With 0 it
// opens at 10, 10.
TEST_F(DialogTest, DefaultPositionCentresAtEveryPopup) {
  const QRect desktop = QGuiApplication::primaryScreen()->geometry();
  struct Case {
    unsigned char defaultPosition;
    int width, height;
    QPoint expected;
  } cases[] = {
      {1, 201, 100, QPoint((desktop.width() - 201) / 2, (desktop.height() - 100) / 2)},
      {1, 560, 421, QPoint((desktop.width() - 560) / 2, (desktop.height() - 421) / 2)},
      {0, 201, 100, QPoint(10, 10)},
  };
  // One dialog reused for all cases, so centring must happen at each popup, not only the first.
  auto* d = make<WSCdialog>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    setProps(d, {{"defaultPosition", c.defaultPosition, nullptr},
              {"x", 10, nullptr},
              {"y", 10, nullptr},
              {"width", c.width, nullptr},
              {"height", c.height, nullptr}});
    popupWith(d, [&](QDialog* w) {
      EXPECT_EQ(w->pos(), c.expected);
      EXPECT_EQ(w->size(), QSize(c.width, c.height));
      w->reject();
    });
    // The position the dialog took is written back into its x and y properties.
    EXPECT_EQ(d->getProperty("x").getLong(), c.expected.x());
    EXPECT_EQ(d->getProperty("y").getLong(), c.expected.y());
  }
}

TEST_F(DialogTest, ModalDialogKeepsInputFromTheMainWindow) {
  auto* top = new QWidget;
  auto* button = new QPushButton("main", top);
  button->setGeometry(10, 10, 80, 30);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  auto* main = new Native(nullptr, "main", top);
  owned_.emplace_back(main);
  main->setPropertyV("width", static_cast<unsigned short>(300));
  main->setPropertyV("height", static_cast<unsigned short>(200));
  main->setVisible(1);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
  // Through the window system, as a user's click comes.
  auto clickMain = [&] { QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, button->geometry().center()); };

  // Modal 1 blocks the click while shown (0 clicks) and lets the next through (1). Modal 0 lets
  // both through (1, then 2).
  for (unsigned char modal : {1, 0}) {
    SCOPED_TRACE(int(modal));
    auto* d = make<WSCmessageDialog>(main, "question");
    EXPECT_EQ(windowOf(d)->parentWidget(), top) << "the dialog belongs to its parent's window";
    EXPECT_TRUE(windowOf(d)->isWindow());
    d->setPropertyV("modal", modal);
    clicks = 0;
    popupWith(d, [&](QDialog* w) {
      clickMain();
      EXPECT_EQ(clicks, modal ? 0 : 1);
      w->reject();
    });
    clickMain();
    EXPECT_EQ(clicks, modal ? 1 : 2) << "input comes back after the popup";
    // d has a parent and is not in owned_, so each round deletes it before making a fresh one.
    delete d;
  }
}

// Keys go back to the window that had them before the popup, also for a
// dialog that belongs to no window (the shared one) and where no window
// manager hands the focus back.
TEST_F(DialogTest, ThePreviousWindowIsActiveAgainAfterThePopup) {
  auto* top = new QWidget;
  auto* main = new Native(nullptr, "main", top);
  owned_.emplace_back(main);
  main->setPropertyV("width", static_cast<unsigned short>(300));
  main->setPropertyV("height", static_cast<unsigned short>(200));
  main->setVisible(1);
  // top must be the active window before the popup, so the final wait passes only if activation
  // returns to it afterwards.
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top));
  popupWith(WSGIappMessageDialog(), [](QDialog* w) {
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    w->reject();
  });
  EXPECT_TRUE(QTest::qWaitForWindowActive(top));
}

TEST_F(DialogTest, ChildFollowsTheDialogByItsAnchors) {
  auto* d = make<WSCdialog>();
  setProps(d, kPlainClose);
  setProps(d, {{"width", 560, nullptr}, {"height", 420, nullptr}});
  auto* box = new Native(d, "box", new QWidget(WSQwidget(d)));
  // All four anchors on: the child keeps 15 from the top, left and right edges and 55 from the
  // bottom.
  setProps(box, {{"x", 15, nullptr},          {"y", 15, nullptr},          {"width", 530, nullptr},
              {"height", 350, nullptr},    {"anchorTop", 15, nullptr},  {"anchorBottom", 55, nullptr},
              {"anchorLeft", 15, nullptr}, {"anchorRight", 15, nullptr}, {"anchorTopFlag", 1, nullptr},
              {"anchorBottomFlag", 1, nullptr}, {"anchorLeftFlag", 1, nullptr}, {"anchorRightFlag", 1, nullptr},
              {"vis", 1, nullptr}});
  QWidget* child = WSQwidget(box);
  // The child is placed inside the dialog's own window.
  EXPECT_EQ(child->parentWidget(), windowOf(d));

  setProps(d, {{"width", 600, nullptr}, {"height", 500, nullptr}});
  // At 600 by 500 the child is 600 - 15 - 15 = 570 wide and 500 - 15 - 55 = 430 high.
  EXPECT_EQ(child->geometry(), QRect(15, 15, 570, 430));

  // The user resizes the shown dialog: the child follows and stays above the buttons.
  popupWith(d, [&](QDialog* w) {
    w->resize(400, 300);
    // At 400 by 300 that gives 370 by 230, ending above the button row; afterwards the new width
    // 400 is written back to the property.
    EXPECT_EQ(child->geometry(), QRect(15, 15, 370, 230));
    EXPECT_LE(child->geometry().bottom(), buttonLabelled(w, "閉じる")->geometry().top());
    w->reject();
  });
  EXPECT_EQ(d->getProperty("width").getLong(), 400);
}

TEST_F(DialogTest, EveryPopupShowsTheDialogAtItsOwnSizeAfterTheUserResizedIt) {
  struct Case {
    const char* what;
    Kind kind;
    QSize size;
    QSize dragged;
  } cases[] = {
      {"usage", kPlain, {560, 420}, {900, 700}},
      {"version", kPlain, {240, 200}, {600, 500}},
      {"open", kFile, {400, 300}, {800, 650}},
      {"save as", kFile, {400, 300}, {300, 220}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<WSCbaseDialog> d(makeKind(c.kind));
    setProps(d.get(), {{"defaultPosition", 1, nullptr},
                       {"modal", 1, nullptr},
                       {"width", c.size.width(), nullptr},
                       {"height", c.size.height(), nullptr}});
    // A child anchored on all four sides, as the usage text is.
    auto* box = new Native(d.get(), "box", new QWidget(WSQwidget(d.get())));
    setProps(box, {{"x", 15, nullptr},           {"y", 15, nullptr},           {"width", c.size.width() - 30, nullptr},
                   {"height", c.size.height() - 70, nullptr}, {"anchorTop", 15, nullptr}, {"anchorBottom", 55, nullptr},
                   {"anchorLeft", 15, nullptr},  {"anchorRight", 15, nullptr}, {"anchorTopFlag", 1, nullptr},
                   {"anchorBottomFlag", 1, nullptr}, {"anchorLeftFlag", 1, nullptr}, {"anchorRightFlag", 1, nullptr},
                   {"vis", 1, nullptr}});
    const QRect childAtSize(15, 15, c.size.width() - 30, c.size.height() - 70);
    // The first popup drags the dialog to another size, larger or smaller, and closes it with the
    // close box.
    popupWith(d.get(), [&](QDialog* w) {
      EXPECT_EQ(w->size(), c.size);
      w->resize(c.dragged);
      EXPECT_EQ(w->size(), c.dragged);
      w->close();
    });
    // Both later popups must come back at the set size, with the child at its anchored geometry
    // and centred. For 560 by 420 the child is 530 by 350 at 15, 15.
    for (int again = 0; again < 2; ++again)
      popupWith(d.get(), [&](QDialog* w) {
        EXPECT_EQ(w->size(), c.size);
        EXPECT_EQ(WSQwidget(box)->geometry(), childAtSize);
        const QRect desktop = QGuiApplication::primaryScreen()->geometry();
        EXPECT_EQ(w->pos(), QPoint((desktop.width() - c.size.width()) / 2, (desktop.height() - c.size.height()) / 2));
        w->reject();
      });
  }
}

TEST_F(DialogTest, MessageDialogsKeepTheirSize) {
  const QSize sizes[] = {{350, 100}, {280, 100}, {200, 100}, {420, 100}};
  for (const QSize& size : sizes) {
    SCOPED_TRACE(size.width());
    auto* d = make<WSCmessageDialog>();
    // Only width is set, so the height stays at the default 100.
    setProps(d, {{"width", size.width(), nullptr}, {"defaultPosition", 1, nullptr}, {"modal", 1, nullptr}});
    // Minimum and maximum both equal the set size, so neither resize nor showMaximized can change
    // it. The maximize hint is off and the close hint stays.
    popupWith(d, [&](QDialog* w) {
      EXPECT_EQ(w->size(), size);
      EXPECT_EQ(w->minimumSize(), size);
      EXPECT_EQ(w->maximumSize(), size);
      EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
      EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
      w->resize(size.width() + 150, 300);
      EXPECT_EQ(w->size(), size);
      w->showMaximized();
      QCoreApplication::processEvents();
      EXPECT_EQ(w->size(), size);
      w->reject();
    });
    EXPECT_EQ(d->getProperty("width").getLong(), size.width());
    EXPECT_EQ(d->getProperty("height").getLong(), size.height());
  }
}

TEST_F(DialogTest, SharedMessageDialog) {
  // The same object is returned on every call; it starts without a parent, at 400 by 120, with OK
  // and Cancel.
  WSCmessageDialog* d = WSGIappMessageDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(WSGIappMessageDialog(), d);
  EXPECT_STREQ(d->getInstanceName(), "app-fselect");
  QDialog* w = windowOf(d);
  EXPECT_EQ(w->parentWidget(), nullptr);
  EXPECT_EQ(w->windowTitle(), QString("Message"));
  EXPECT_EQ(w->size(), QSize(400, 120));
  EXPECT_EQ(w->maximumSize(), QSize(400, 120)) << "fixed, like every message dialog";
  EXPECT_EQ(buttonTexts(w), (std::vector<std::string>{"OK", "Cancel"}));

  // The close question, set the way the program sets it.
  d->setProperty("titleString", WSCvariant(sj("確認")));
  d->setProperty("width", WSCvariant(420));
  d->setProperty("height", WSCvariant(100));
  d->setProperty("defaultPosition", WSCvariant(1));
  d->setProperty("labelString", WSCvariant(sj("編集中です！\\n終了しますか？")));
  d->setProperty("no", WSCvariant(0));
  d->setProperty("okString", WSCvariant(sj("はい")));
  d->setProperty("cancelString", WSCvariant(sj("いいえ")));
  for (const char* press : {"いいえ", "はい"}) {
    const long r = popupWith(d, [&](QDialog* shown) {
      EXPECT_EQ(shown->windowTitle(), QString::fromUtf8("確認"));
      EXPECT_EQ(shown->size(), QSize(420, 100));
      EXPECT_EQ(shown->minimumSize(), QSize(420, 100));
      EXPECT_EQ(shown->maximumSize(), QSize(420, 100));
      EXPECT_EQ(buttonTexts(shown), (std::vector<std::string>{"はい", "いいえ"}));
      bool found = false;
      for (QLabel* l : shown->findChildren<QLabel*>())
        found |= l->isVisible() && l->text() == QString::fromUtf8("編集中です！\n終了しますか？");
      EXPECT_TRUE(found) << "the message, broken at \\n";
      click(shown, press);
    });
    // With no = 0, いいえ labels Cancel and returns 0; はい is OK and returns 1.
    EXPECT_EQ(r, std::string(press) == "はい" ? 1 : 0);
  }
}

// ---------------------------------------------------------------- file dialog

class FileSelectTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(home_.isValid());
    // Resolved to a canonical path so that string comparisons with the paths the dialog builds
    // match exactly.
    home = QDir(home_.path()).canonicalPath();
    // HOME points at the temporary folder, which fixes the dialog's start folder and what ~
    // expands to.
    setenv("HOME", home.toUtf8().constData(), 1);
    ASSERT_TRUE(QDir(home).mkpath("docs/deep"));
    // Empty files; only their names matter. The third name has characters outside Shift_JIS.
    for (const char* name : {"a.txt", "ソ.txt", "한.txt", "docs/inner.txt"}) {
      QFile f(home + "/" + QString::fromUtf8(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
  }
  WSCfileSelect* makeFile() {
    auto* f = make<WSCfileSelect>(nullptr, "newfile");
    // dirName is set to "C:", yet the dialog starts in HOME, as the next test checks.
    setProps(f, {{"dirName", 0, "C:"}, {"okString", 0, "開く"}, {"cancelString", 0, "キャンセル"}});
    return f;
  }
  static QLineEdit* nameField(QDialog* w) { return w->findChild<QLineEdit*>("fileName"); }
  static QLineEdit* folderField(QDialog* w) { return w->findChild<QLineEdit*>("folder"); }
  static QListWidget* list(QDialog* w) { return w->findChild<QListWidget*>("list"); }
  static QListWidgetItem* entry(QDialog* w, const char* utf8) {
    const auto found = list(w)->findItems(QString::fromUtf8(utf8), Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
  }
  void type(QDialog* w, const QString& text) {
    // Selecting everything first makes the typed text replace whatever the field held.
    nameField(w)->selectAll();
    QTest::keyClicks(nameField(w), text);
  }

  QTemporaryDir home_;
  QString home;
};

TEST_F(FileSelectTest, StartsInHomeAndListsNamesAsShiftJis) {
  WSCfileSelect* f = makeFile();
  // The folder property holds the path in Shift_JIS, hence the comparison through sj.
  EXPECT_EQ(std::string(f->getProperty("dirName").getString()), sj(home));
  const long r = popupWith(f, [&](QDialog* w) {
    EXPECT_EQ(folderField(w)->text(), home);
    EXPECT_EQ(w->focusWidget(), nameField(w));
    // Captions with the full-width colon of the main window.
    QStringList captions;
    for (QLabel* l : w->findChildren<QLabel*>())
      if (l->buddy() == folderField(w) || l->buddy() == nameField(w)) captions << l->text();
    EXPECT_EQ(captions, (QStringList{QString::fromUtf8("フォルダ："), QString::fromUtf8("ファイル名：")}));
    for (const char* name : {"..", "docs", "a.txt", "ソ.txt"}) {
      QListWidgetItem* item = entry(w, name);
      ASSERT_NE(item, nullptr) << name;
      EXPECT_TRUE(item->flags() & Qt::ItemIsEnabled) << name;
    }
    // A name Shift_JIS cannot hold is shown but cannot be chosen, nor typed.
    ASSERT_NE(entry(w, "한.txt"), nullptr);
    EXPECT_FALSE(entry(w, "한.txt")->flags() & Qt::ItemIsEnabled);
    // A commit containing any character that cannot be held is rejected whole: "a😀" leaves the
    // field empty, not "a".
    for (const char* typed : {"한", "a😀"}) {
      QInputMethodEvent input;
      input.setCommitString(QString::fromUtf8(typed));
      QApplication::sendEvent(nameField(w), &input);
      EXPECT_EQ(nameField(w)->text(), QString()) << typed;
    }

    // Double-clicking a file confirms it.
    QListWidget* l = list(w);
    const QRect rect = l->visualItemRect(entry(w, "ソ.txt"));
    // One click selects the entry and the double-click then confirms it.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, rect.center());
  });
  EXPECT_EQ(r, 1);
  // The trail byte 0x5C of "ソ" is not a backslash.
  EXPECT_EQ(std::string(f->getFileName()), sj(home + QString::fromUtf8("/ソ.txt")));
  EXPECT_EQ(std::string(f->getProperty("fileName").getString()), sj("ソ.txt"));

  // "fileName": the field alone, as it is.
  f->setPropertyV("fileName", " sub\\b.txt  ");
  EXPECT_STREQ(f->getProperty("fileName").getString(), " sub\\b.txt  ");
  // One line of what the program sets, as of what the user puts in.
  f->setPropertyV("fileName", "c.txt\r\nd.txt");
  EXPECT_STREQ(f->getProperty("fileName").getString(), "c.txt");
}

TEST_F(FileSelectTest, OkNeedsANameAndOpensSelectedFolders) {
  WSCfileSelect* f = makeFile();
  const long r = popupWith(f, [&](QDialog* w) {
    // With an empty name, neither OK nor Return closes the dialog.
    click(w, "開く");
    EXPECT_TRUE(w->isVisible()) << "empty name: stays open";
    QTest::keyClick(nameField(w), Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());

    type(w, "new.txt");
    // With a name typed and a folder selected in the list, OK enters that folder and keeps the
    // typed name. The second OK then confirms home/docs/new.txt.
    list(w)->setCurrentItem(entry(w, "docs"));
    click(w, "開く");
    EXPECT_TRUE(w->isVisible()) << "a selected folder is opened";
    EXPECT_EQ(folderField(w)->text(), home + "/docs");
    ASSERT_NE(entry(w, "inner.txt"), nullptr);
    EXPECT_EQ(nameField(w)->text(), QString("new.txt"));
    click(w, "開く");
  });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(std::string(f->getFileName()), sj(home + "/docs/new.txt"));
}

TEST_F(FileSelectTest, TypedPathsAndEnter) {
  struct Case {
    QString typed;
    bool confirms;
    QString folder;  // the dialog's folder afterwards
    QString name;
  };
  // The typed path is split at its last slash. The folder part, taken from the current folder with
  // ~ as HOME and .. resolved, becomes the dialog's folder, and the rest is the name, kept byte
  // for byte. With no name left the dialog stays up. A missing folder plus a name still confirms,
  // but "missing/" alone leaves the folder at home.
  const std::vector<Case> cases = {
      {home + "/docs/x.txt", true, home + "/docs", "x.txt"},
      // Taken as typed: a backslash is part of the name, and so are spaces.
      {"docs\\deep\\y.txt", true, home, "docs\\deep\\y.txt"},
      {"  z.txt  ", true, home, "  z.txt  "},
      {home + "/docs/ v.txt ", true, home + "/docs", " v.txt "},
      {"docs/../a.txt", true, home, "a.txt"},
      {"/r.txt", true, "/", "r.txt"},
      {"docs", false, home + "/docs", ""},
      {home + "/docs/deep/", false, home + "/docs/deep", ""},
      {"~/docs/t.txt", true, home + "/docs", "t.txt"},
      // A folder that does not exist still gives a name: opening it fails later.
      {"missing/w.txt", true, home + "/missing", "w.txt"},
      {"missing/", false, home, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    WSCfileSelect* f = makeFile();
    const long r = popupWith(f, [&](QDialog* w) {
      type(w, c.typed);
      QTest::keyClick(nameField(w), Qt::Key_Return);
      EXPECT_EQ(w->isVisible(), !c.confirms);
      // A confirming entry has already closed the dialog, so there is nothing to cancel.
      if (!w->isVisible()) return;
      EXPECT_EQ(folderField(w)->text(), c.folder);
      click(w, "キャンセル");
    });
    EXPECT_EQ(r, c.confirms ? 1 : 0);
    EXPECT_EQ(std::string(f->getProperty("dirName").getString()), sj(c.folder));
    if (!c.confirms) continue;
    EXPECT_EQ(std::string(f->getProperty("fileName").getString()), sj(c.name));
    // Joining with the root folder "/" needs no extra slash.
    const QString path = c.folder == "/" ? "/" + c.name : c.folder + "/" + c.name;
    EXPECT_EQ(std::string(f->getFileName()), sj(path));
  }
}

TEST_F(FileSelectTest, APickedNameIsUsedExactlyAsListed) {
  // Each beside its plain twin "d.txt", which the pick must not become.
  const char* const names[] = {" d.txt", "d.txt ", "d\\.txt", "~", "d\n.txt", "d.txt"};
  for (const char* name : names) {
    QFile f(home + "/" + QString::fromUtf8(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name;
  }
  enum Way { kDoubleClick, kOkButton, kEnterInName };
  for (const char* name : names)
    for (Way way : {kDoubleClick, kOkButton, kEnterInName}) {
      SCOPED_TRACE(testing::Message() << "[" << name << "] way " << way);
      WSCfileSelect* f = makeFile();
      const long r = popupWith(f, [&](QDialog* w) {
        QListWidgetItem* item = entry(w, name);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->flags() & Qt::ItemIsEnabled);
        QListWidget* l = list(w);
        const QPoint at = l->visualItemRect(item).center();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(nameField(w)->text(), QString::fromUtf8(name));
        switch (way) {
          case kDoubleClick: QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at); break;
          case kOkButton: click(w, "開く"); break;
          case kEnterInName: QTest::keyClick(nameField(w), Qt::Key_Return); break;
        }
      });
      EXPECT_EQ(r, 1);
      // The names are all ASCII, so they are appended without conversion.
      EXPECT_EQ(std::string(f->getFileName()), sj(home) + "/" + name);
      EXPECT_EQ(std::string(f->getProperty("fileName").getString()), name);
    }
}

// Each file dialog starts its next popup in the folder of its own last confirmed name: open moves
// to docs, save to docs/deep, and neither follows the other.
TEST_F(FileSelectTest, EachDialogKeepsItsOwnFolder) {
  WSCfileSelect* open = makeFile();
  WSCfileSelect* save = makeFile();
  auto answer = [&](WSCfileSelect* f, const QString& startsIn, const char* typed) {
    return popupWith(f, [&](QDialog* w) {
      EXPECT_EQ(folderField(w)->text(), startsIn);
      type(w, typed);
      QTest::keyClick(nameField(w), Qt::Key_Return);
    });
  };
  EXPECT_EQ(answer(open, home, "docs/a1.txt"), 1);
  EXPECT_EQ(answer(save, home, "docs/deep/b1.txt"), 1);
  EXPECT_EQ(answer(open, home + "/docs", "a2.txt"), 1);
  EXPECT_EQ(answer(save, home + "/docs/deep", "b2.txt"), 1);
  EXPECT_EQ(std::string(open->getFileName()), sj(home + "/docs/a2.txt"));
  EXPECT_EQ(std::string(save->getFileName()), sj(home + "/docs/deep/b2.txt"));
}

}  // namespace
