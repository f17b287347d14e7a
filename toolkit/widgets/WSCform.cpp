/*
 * WSCform gives its object a FormWidget that paints the owner's looks, background first and the
 * frame over it, on every repaint. The NoWidget constructor creates no widget, so subclasses can
 * supply their own.
 */
#include "WSCform.h"

#include <QPainter>

#include "looks_qt.h"

namespace {

class FormWidget : public QWidget {
 public:
  FormWidget(WSCbase* owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The background is painted first so that the frame drawn next stays on top.
    WSQpaintBackground(painter, rect(), owner_->looks(), palette());
    WSQpaintFrame(painter, rect(), owner_->looks(), palette());
  }

 private:
  WSCbase* owner_;
};

}  // namespace

WSCform::WSCform(WSCbase* parent, const char* name) : WSCbase(parent, name) {
  setNativeWidget(new FormWidget(this, WSQwidget(parent)));
}

WSCform::WSCform(WSCbase* parent, const char* name, NoWidget) : WSCbase(parent, name) {}
