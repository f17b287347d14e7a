/*
 * Draws a push button over the label's content: a bevel that is sunken while down_, the content
 * shifted by one pixel when pressed, and a dotted focus rectangle. Mouse and key handlers track
 * three separate press states (pressed_, down_ and keyDown_). All of them end in activate, which
 * runs the owner's WSEV_ACTIVATE procedures. A flat button draws its frame only while it is
 * enabled and hovered or pressed, and it takes no focus.
 */
#include "WSCvbtn.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "looks_qt.h"
#include "vlabel_qt.h"

class WSQbuttonWidget : public WSQlabelWidget {
 public:
  WSQbuttonWidget(WSCvbtn* owner, QWidget* parent) : WSQlabelWidget(owner, parent), button_(owner) {
    // A flat button never takes focus, so it never draws the focus rectangle.
    setFocusPolicy(owner->flat_ ? Qt::NoFocus : Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const WSCbase::Looks& l = looks();
    WSQpaintBackground(painter, rect(), l, palette());
    const int t = l.shadowThickness;
    // Flat: the frame shows only while enabled and hovered or down; otherwise whenever shadowType
    // is above zero.
    const bool frame = button_->flat_ ? isEnabled() && (hover_ || down_) : l.shadowType > 0;
    if (frame && t > 0)
      WSQpaintBevel(painter, rect(), t, WSQcolor(l.topShadowColor, palette()),
                    WSQcolor(l.bottomShadowColor, palette()), down_);
    // The content keeps its place whether or not the frame shows.
    const QRect inside = rect().adjusted(t, t, -t, -t);
    const QRect area = inside.adjusted(l.marginLeft, l.marginTop, -l.marginRight, -l.marginBottom);
    paintContent(painter, area, down_ ? QPoint(1, 1) : QPoint());
    if (hasFocus()) {
      QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      // The rectangle sits one pixel inside the frame. Right and bottom are pulled in by two
      // because a one-pixel pen's rectangle reaches a pixel past them.
      painter.drawRect(inside.adjusted(1, 1, -2, -2));
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = down_ = true;
    update();
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!pressed_) return;
    // Dragging out of the button raises it and dragging back in sinks it again; pressed_ stays set
    // until release.
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != down_) {
      down_ = inside;
      update();
    }
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    const bool inside = rect().contains(event->position().toPoint());
    pressed_ = down_ = false;
    update();
    // Releasing outside the button cancels the click.
    if (inside) activate();
  }

  void keyPressEvent(QKeyEvent* event) override {
    // Held Space repeats are dropped, so the button stays down and activates only once, on
    // release.
    if (event->isAutoRepeat() && (event->key() == Qt::Key_Space)) return;
    switch (event->key()) {
      case Qt::Key_Space:
        keyDown_ = down_ = true;
        update();
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // Return acts at once on the press; its repeats are ignored.
        if (!event->isAutoRepeat()) activate();
        return;
      default:
        WSQlabelWidget::keyPressEvent(event);
    }
  }

  void keyReleaseEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && keyDown_) {
      keyDown_ = down_ = false;
      update();
      activate();
      return;
    }
    WSQlabelWidget::keyReleaseEvent(event);
  }

  void focusInEvent(QFocusEvent*) override { update(); }
  void focusOutEvent(QFocusEvent*) override {
    // Losing focus while Space is held raises the button without activating it.
    if (keyDown_) keyDown_ = down_ = false;
    update();
  }

  void enterEvent(QEnterEvent*) override {
    hover_ = true;
    if (button_->flat_) update();
  }
  void leaveEvent(QEvent*) override {
    hover_ = false;
    if (button_->flat_) update();
  }

  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) {
      // Disabling during a press drops it, so the button neither stays sunken nor activates later.
      pressed_ = down_ = keyDown_ = false;
      update();
    }
    WSQlabelWidget::changeEvent(event);
  }

 private:
  void activate() {
    if (!isEnabled()) return;
    pressed_ = down_ = keyDown_ = false;
    // repaint, not update: the button is drawn raised now, before a procedure that may block.
    repaint();
    // A procedure may open a modal dialog; the button must not stay drawn pressed.
    QPointer<QWidget> self(this);
    button_->execProcedure(WSEV_ACTIVATE);
    // A procedure may delete this widget; the QPointer is then null and no member is touched.
    if (!self) return;
    // The pointer may have moved while the procedure ran.
    hover_ = underMouse();
    update();
  }

  WSCvbtn* button_;
  bool pressed_ = false;  // the left mouse button went down on the button
  bool down_ = false;     // drawn sunken
  bool keyDown_ = false;  // Space held
  bool hover_ = false;
};

WSCvbtn::WSCvbtn(WSCbase* parent, const char* name) : WSCvlabel(parent, name, NoWidget{}) {
  looks_.shadowType = 2;
  setNativeWidget(new WSQbuttonWidget(this, WSQwidget(parent)));
}

WSCvbtn::WSCvbtn(WSCbase* parent, const char* name, Flat) : WSCvlabel(parent, name, NoWidget{}), flat_(true) {
  looks_.shadowType = 2;
  // The flat frame is one pixel thick.
  looks_.shadowThickness = 1;
  setNativeWidget(new WSQbuttonWidget(this, WSQwidget(parent)));
}
