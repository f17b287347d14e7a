// Drives the running program the way a user does: starts it, finds its
// widgets, types, and answers its dialogs in order.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include "textview_qt.h"
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "WSDappDev.h"
#include "qt_printers.h"
#include "_newwin000.h"
#include "_procedures.h"
#include "looks_qt.h"
#include "sjiscodec_qt.h"
#include "support.h"

namespace apptest {

using namespace support;


// Starts the program as its main routine does: device, queued init handlers
// (fonts, cursors, the main window and every dialog).
inline void startProgram() {
  static bool started = false;
  if (started) return;
  started = true;
  startToolkit();
  WSDappDev::execInitHandler();
  QCoreApplication::processEvents();
}

inline WSQtextView* editorView(WSCbase* field = newtext_000) { return dynamic_cast<WSQtextView*>(WSQwidget(field)); }

inline QLineEdit* fieldEdit(WSCbase* field) {
  QWidget* w = WSQwidget(field);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
  return w ? w->findChild<QLineEdit*>() : nullptr;
}

inline std::string editorBytes() { return textOf(newtext_000); }
inline std::string titleBytes() { return stringOf(newwin000, _WSNtitleString()); }

// Types ASCII text into the editor at its cursor, or into an input field.
inline void typeIntoEditor(const char* ascii) { QTest::keyClicks(editorView(), QString::fromLatin1(ascii)); }
inline void typeIntoField(WSCbase* field, const char* ascii) {
  QTest::keyClicks(fieldEdit(field), QString::fromLatin1(ascii));
}
// Deletes n characters before the cursor.
inline void backspace(QWidget* w, int n = 1) {
  for (int i = 0; i < n; ++i) QTest::keyClick(w, Qt::Key_Backspace);
}
inline void cursorToStart(WSQtextView* e) { QTest::keyClick(e, Qt::Key_Home, Qt::ControlModifier); }
inline void cursorToEnd(WSQtextView* e) { QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier); }

inline void pressReplace() { QTest::mouseClick(WSQwidget(newvbtn_000), Qt::LeftButton); }

// ---- dialogs -------------------------------------------------------------

// One dialog that was answered: the window and its title and texts then.
struct Answered {
  QDialog* dialog;
  QString title;
  QStringList labels;
  bool shows(const char* utf8) const { return labels.contains(QString::fromUtf8(utf8)); }
};

struct Answer {
  enum Kind { Button, CloseBox, FileName, Act } kind;
  QString text;                      // button label or path
  std::function<void()> afterwards;  // runs right after the answer, still inside the dialog's loop
  std::function<void(QDialog*)> act = {};  // Act: does what the user does in the dialog
};

struct AnswerState {
  std::deque<Answer> queue;
  std::vector<Answered> answered;
  QTimer* poll = nullptr;
  int idle = 0;
};
inline AnswerState& answers() {
  static AnswerState state;
  return state;
}

// The dialog the program is waiting on, if any.
inline QDialog* shownDialog() {
  if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
    if (d->isVisible()) return d;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

inline void answerShownDialog(QDialog* d, Answer a) {
  Answered seen{d, d->windowTitle(), {}};
  for (QLabel* l : d->findChildren<QLabel*>())
    if (!l->isHidden() && !l->text().isEmpty()) seen.labels << l->text();
  answers().answered.push_back(seen);
  switch (a.kind) {
    case Answer::Act:
      a.act(d);
      break;
    case Answer::CloseBox:
      d->close();
      break;
    case Answer::Button:
      if (QPushButton* b = buttonLabelled(d, a.text.toUtf8().constData())) {
        QTest::mouseClick(b, Qt::LeftButton);
      } else {
        ADD_FAILURE() << "no button \"" << a.text.toStdString() << "\" in \"" << seen.title.toStdString() << "\"";
        d->reject();
      }
      break;
    case Answer::FileName: {
      auto* name = d->findChild<QLineEdit*>("fileName");
      if (!name) name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      if (!name) {
        ADD_FAILURE() << "no file-name field in \"" << seen.title.toStdString() << "\"";
        d->reject();
        break;
      }
      name->clear();
      QTest::keyClicks(name, a.text);
      QTest::keyClick(name, Qt::Key_Return);
      break;
    }
  }
  if (a.afterwards) a.afterwards();
}

// Every few milliseconds: answer a shown dialog with the next queued answer.
// A dialog left without an answer for about 5 s fails the test and is closed.
inline void pollDialogs() {
  AnswerState& s = answers();
  QDialog* d = shownDialog();
  if (!d) {
    s.idle = 0;
    return;
  }
  if (s.queue.empty()) {
    if (++s.idle > 500) {
      s.idle = 0;
      ADD_FAILURE() << "unexpected dialog \"" << d->windowTitle().toStdString() << "\"";
      d->reject();
    }
    return;
  }
  s.idle = 0;
  Answer a = std::move(s.queue.front());
  s.queue.pop_front();
  answerShownDialog(d, std::move(a));
}

inline void queueAnswer(Answer a) {
  AnswerState& s = answers();
  s.queue.push_back(std::move(a));
  if (!s.poll) {
    s.poll = new QTimer(qApp);
    s.poll->setInterval(10);
    QObject::connect(s.poll, &QTimer::timeout, qApp, [] { pollDialogs(); });
    s.poll->start();
  }
}

// The next dialog is answered with the button of this label ("はい", "閉じる", ...).
inline void answerNext(const char* utf8Label, std::function<void()> afterwards = {}) {
  queueAnswer({Answer::Button, QString::fromUtf8(utf8Label), std::move(afterwards)});
}
// The next dialog is closed by its close box.
inline void answerCloseBox() { queueAnswer({Answer::CloseBox, QString(), {}}); }
// The next dialog, a file dialog, gets this full path typed into its name field and Enter.
inline void answerFileDialog(const QString& path, std::function<void()> afterwards = {}) {
  queueAnswer({Answer::FileName, path, std::move(afterwards)});
}

// The next dialog is answered by act, given the dialog.
inline void answerWith(std::function<void(QDialog*)> act) {
  queueAnswer({Answer::Act, QString(), {}, std::move(act)});
}

inline size_t pendingAnswers() { return answers().queue.size(); }
inline const std::vector<Answered>& answeredDialogs() { return answers().answered; }
inline bool wasAnswered(size_t i, WSCbase* dialog) {
  return i < answers().answered.size() && answers().answered[i].dialog == WSQwidget(dialog);
}

// ---- files ---------------------------------------------------------------


// A running program; every test ends with no answer left unused.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override { startProgram(); }
  void TearDown() override {
    EXPECT_EQ(pendingAnswers(), 0u) << "a dialog that should have come never did";
    answers().queue.clear();
    answers().answered.clear();
  }
};

}  // namespace apptest
