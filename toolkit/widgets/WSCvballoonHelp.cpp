/*
 * Shows a widget's help text as a tooltip after the pointer has rested on it for a short while. A
 * Watcher filters the client widget's events: Enter sets inside and calls entered, which replaces
 * any pending timer entry with one that calls due after kDelayTicks. Leave and Hide clear inside
 * and call left, which cancels the entry and hides a showing tooltip. A press or a wheel turn also
 * calls left, but keeps inside set, so no tooltip comes again until the next Enter. Setting
 * "client" runs attach, which drops the old watcher and entry and then watches the named
 * instance's widget.
 */
#include "WSCvballoonHelp.h"

#include <QCursor>
#include <QEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include "WSDtimer.h"
#include "looks_qt.h"

class WSCvballoonHelp::Watcher : public QObject {
 public:
  Watcher(WSCvballoonHelp* owner, QWidget* client) : owner_(owner), client_(client) {
    client->installEventFilter(this);
  }
  ~Watcher() override {
    // The QPointer is null once the client widget is gone, so the filter is removed only from a
    // widget that still exists.
    if (client_) client_->removeEventFilter(this);
  }
  QWidget* client() const { return client_; }
  bool inside = false;

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Enter:
        inside = true;
        owner_->entered();
        break;
      case QEvent::Leave:
      case QEvent::Hide:
        inside = false;
        owner_->left();
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        owner_->left();
        break;
      default:
        break;
    }
    // Returning false lets the client handle every event as usual.
    return false;
  }

 private:
  WSCvballoonHelp* owner_;
  QPointer<QWidget> client_;
};

WSCvballoonHelp::WSCvballoonHelp(WSCbase* parent, const char* name) : WSCbase(parent, name) {
  property("client", client_, &WSCvballoonHelp::attach);
  property("labelString", label_);
}

WSCvballoonHelp::~WSCvballoonHelp() {
  if (pending_) WSGIappTimer()->removeTriggerProc(pending_);
  delete watcher_;
}

void WSCvballoonHelp::attach() {
  if (pending_) WSGIappTimer()->removeTriggerProc(pending_);
  pending_ = nullptr;
  delete watcher_;
  watcher_ = nullptr;
  WSCbase* client = WSCbase::findInstance(client_.c_str());
  if (QWidget* w = WSQwidget(client)) watcher_ = new Watcher(this, w);
}

void WSCvballoonHelp::entered() {
  if (pending_) WSGIappTimer()->removeTriggerProc(pending_);
  pending_ = WSGIappTimer()->addTriggerProc(due, kDelayTicks, this);
}

void WSCvballoonHelp::left() {
  if (pending_) WSGIappTimer()->removeTriggerProc(pending_);
  pending_ = nullptr;
  if (QToolTip::isVisible()) QToolTip::hideText();
}

void WSCvballoonHelp::due(unsigned char, void* data) {
  auto* self = static_cast<WSCvballoonHelp*>(data);
  // Cleared before any return, so left and the destructor never remove an entry that has already
  // fired.
  self->pending_ = nullptr;
  Watcher* watcher = self->watcher_;
  if (!watcher || !watcher->inside || self->label_.empty()) return;
  QWidget* client = watcher->client();
  // A client that has been destroyed or hidden since the entry was set gets no tooltip.
  if (!client || !client->isVisible()) return;
  QToolTip::showText(QCursor::pos(), WSQtext(self->label_.c_str()), client);
}
