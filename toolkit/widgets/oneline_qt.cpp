#include "oneline_qt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

bool WSQisLineBreak(char16_t c) {
  return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

void WSQkeepOneLine(QString& text, int& pos) {
  auto breakFrom = [&text](qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i)
      if (WSQisLineBreak(text[i].unicode())) return i;
    return qsizetype(-1);
  };
  if (const qsizetype cut = breakFrom(0); cut >= 0) {
    if (cut < pos) {
      text.remove(cut, pos - cut);
      pos = static_cast<int>(cut);
    }
    if (const qsizetype rest = breakFrom(cut); rest >= 0) text.truncate(rest);
  }
  for (qsizetype i = 0; i < text.size();) {
    const QChar c = text[i];
    if (c == u'\t') {
      text[i++] = u' ';
    } else if (c.category() == QChar::Other_Control) {
      text.remove(i, 1);
      if (i < pos) --pos;
    } else {
      ++i;
    }
  }
}

namespace {

// A line edit starts a new undo step when its caret moves: moved away and
// back, it keeps its caret and selection, and what comes next is a step of
// its own.
void startUndoStep(QLineEdit* edit) {
  const int caret = edit->cursorPosition();
  if (edit->hasSelectedText()) {
    const int start = edit->selectionStart(), end = start + edit->selectionLength();
    const int anchor = caret == start ? end : start;
    edit->setCursorPosition(anchor);
    if (caret < anchor)
      edit->cursorBackward(true, anchor - caret);
    else
      edit->cursorForward(true, caret - anchor);
  } else if (!edit->text().isEmpty()) {
    edit->setCursorPosition(caret > 0 ? caret - 1 : caret + 1);
    edit->setCursorPosition(caret);
  }
}

class OneLinePaste : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
      return false;
    auto* edit = static_cast<QLineEdit*>(watched);
    if (edit->isReadOnly()) return false;
    QString text = QGuiApplication::clipboard()->text();
    int end = static_cast<int>(text.size());
    WSQkeepOneLine(text, end);
    if (text.isEmpty() && !edit->hasSelectedText()) return true;
    startUndoStep(edit);
    edit->insert(text);
    startUndoStep(edit);
    return true;
  }
};

}  // namespace

void WSQpasteOneLine(QLineEdit* edit) { edit->installEventFilter(new OneLinePaste(edit)); }
