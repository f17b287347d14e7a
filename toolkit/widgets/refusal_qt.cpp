#include "refusal_qt.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

namespace {

// Takes the note down at the next edit or caret move: a key, input-method
// text, a paste or drop in the widget that refused, or a mouse press. Watches
// the application's events only while a note may be up.
class NoteHider : public QObject {
 public:
  static NoteHider& instance() {
    static auto* hider = new NoteHider(qApp);
    return *hider;
  }

  void watch(QWidget* widget, const QString& note) {
    widget_ = widget;
    note_ = note;
    if (!watching_) qApp->installEventFilter(this);
    watching_ = true;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    bool inWidget = false;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::InputMethod:
      case QEvent::Drop:
        inWidget = true;
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        break;
      default:
        return false;
    }
    if (!QToolTip::isVisible() || QToolTip::text() != note_) {
      stop();  // gone after its time, or replaced by another tip
      return false;
    }
    if (inWidget) {
      auto* target = qobject_cast<QWidget*>(watched);
      if (!widget_ || !target || (target != widget_ && !widget_->isAncestorOf(target))) return false;
    }
    hideNote();
    stop();
    return false;  // the event goes on; it may bring a note of its own
  }

 private:
  using QObject::QObject;

  static void hideNote() {
    QToolTip::hideText();
    // hideText() fades out over a moment; the note goes at once.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowType() == Qt::ToolTip && w->isVisible()) w->hide();
  }

  void stop() {
    qApp->removeEventFilter(this);
    watching_ = false;
    widget_ = nullptr;
  }

  QPointer<QWidget> widget_;
  QString note_;
  bool watching_ = false;
};

}  // namespace

QString WSQrefusalText(const QString& characters) {
  return QString::fromUtf8("「%1」は Shift_JIS で表せないため入力できません").arg(characters);
}

void WSQrefuseInput(QWidget* widget, const QPoint& globalPos, const QString& characters) {
  QApplication::beep();
  const QString note = WSQrefusalText(characters);
  QToolTip::showText(globalPos, note, widget);
  NoteHider::instance().watch(widget, note);
}
