#include "oneline_qt.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <new>

#include "noroom_qt.h"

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

// The clipboard's first line in place of the selection, as one step. A
// clipboard too big for memory leaves the field as it was, with a message.
void pasteOneLine(QLineEdit* edit) {
  if (edit->isReadOnly()) return;
  QString text;
  try {
    text = QGuiApplication::clipboard()->text();
    int end = static_cast<int>(text.size());
    WSQkeepOneLine(text, end);
  } catch (const std::bad_alloc&) {
    WSQtellNoRoom(QString::fromUtf8("貼り付けできませんでした"));
    return;
  }
  if (text.isEmpty() && !edit->hasSelectedText()) return;
  startUndoStep(edit);
  edit->insert(text);
  startUndoStep(edit);
}

// A drop from elsewhere reaches the line edit with its first line only, as
// one step, so that a text too big for memory is found out here, before the
// line edit takes it: the field stays as it was, with a message.
bool dropOneLine(QLineEdit* edit, QDropEvent* e) {
  QString text;
  try {
    text = e->mimeData()->text();
    int end = static_cast<int>(text.size());
    WSQkeepOneLine(text, end);
  } catch (const std::bad_alloc&) {
    e->ignore();
    WSQtellNoRoom(QString::fromUtf8("ドロップできませんでした"));
    return true;
  }
  QMimeData line;
  line.setText(text);
  QDropEvent inner(e->position(), e->possibleActions(), &line, e->buttons(), e->modifiers());
  startUndoStep(edit);
  QCoreApplication::sendEvent(edit, &inner);
  startUndoStep(edit);
  e->setDropAction(inner.dropAction());
  e->setAccepted(inner.isAccepted());
  return true;
}

class OneLinePaste : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* edit = static_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::Drop && !passing_) {
      auto* e = static_cast<QDropEvent*>(event);
      // A move inside the field itself is the line edit's own.
      if (edit->isReadOnly() || e->source() == edit || !e->mimeData()->hasText()) return false;
      passing_ = true;
      dropOneLine(edit, e);
      passing_ = false;
      return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
      if (edit->isReadOnly()) return false;
      pasteOneLine(edit);
      return true;
    }
    if (event->type() == QEvent::ContextMenu) {
      // The line edit's own menu, its paste the same as Ctrl+V.
      QMenu* menu = edit->createStandardContextMenu();
      for (QAction* action : menu->actions())
        if (QObject::disconnect(action, &QAction::triggered, edit, &QLineEdit::paste) ||
            QObject::disconnect(action, SIGNAL(triggered()), edit, SLOT(paste())))
          QObject::connect(action, &QAction::triggered, edit, [edit] { pasteOneLine(edit); });
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
    return false;
  }

 private:
  bool passing_ = false;  // the drop of the first line, on its way to the line edit
};

}  // namespace

void WSQpasteOneLine(QLineEdit* edit) { edit->installEventFilter(new OneLinePaste(edit)); }
