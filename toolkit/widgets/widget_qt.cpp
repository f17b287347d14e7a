/*
 * Wraps the QWidget behind a toolkit object and shows, places, redraws and enables it for that
 * object, deleting it with the wrapper. When the widget is a top-level window, an event filter
 * reports each resize back to the owner through nativeResized, so the object's size follows the
 * window the user drags.
 */
#include "widget_qt.h"

#include <QEvent>
#include <functional>

namespace {

// Keeps the object's size in step with a top-level window the user resizes.
class ResizeWatcher : public QObject {
 public:
  explicit ResizeWatcher(std::function<void(int, int)> onResize) : onResize_(std::move(onResize)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow()) onResize_(w->width(), w->height());
    }
    // Returning false lets the resize reach the widget as usual; the watcher only observes.
    return false;
  }

 private:
  std::function<void(int, int)> onResize_;
};

}  // namespace

WSQnative::WSQnative(WSCbase* owner, QWidget* widget) : widget_(widget) {
  widget_->setVisible(false);
  if (widget_->isWindow()) {
    auto* watcher = new ResizeWatcher([owner](int width, int height) { owner->nativeResized(width, height); });
    // Parented to the widget, the watcher is deleted along with it.
    watcher->setParent(widget_);
    widget_->installEventFilter(watcher);
  }
}

WSQnative::~WSQnative() { delete widget_; }

void WSQnative::show(bool visible) {
  widget_->setVisible(visible);
  if (visible && widget_->isWindow()) {
    widget_->raise();
    widget_->activateWindow();
  }
}

void WSQnative::place(int x, int y, int width, int height) {
  if (widget_->isWindow()) {
    // For a window, move places the frame, while resize sets the inner size.
    widget_->move(x, y);
    widget_->resize(width, height);
  } else {
    widget_->setGeometry(x, y, width, height);
  }
}

void WSQnative::redraw() { widget_->update(); }

void WSQnative::enable(bool enabled) { widget_->setEnabled(enabled); }

std::unique_ptr<WSCnative> WSQadopt(WSCbase* owner, QWidget* widget) {
  // A null widget gives no wrapper, so WSQwidget then yields null for the object.
  if (!widget) return nullptr;
  return std::make_unique<WSQnative>(owner, widget);
}
