#include "WSCmainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QThread>
#include <cstdlib>

#include "images_qt.h"
#include "looks_qt.h"

class WSQmainWindowWidget : public QWidget {
 public:
  explicit WSQmainWindowWidget(WSCmainWindow* owner) : QWidget(nullptr, Qt::Window), owner_(owner) {
    setWindowIcon(WSQappIcon());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    WSQpaintBackground(painter, rect(), owner_->looks());
  }

  void closeEvent(QCloseEvent* event) override {
    // The window only hides; the object decides what closing means.
    event->ignore();
    owner_->closedByUser();
  }

  void moveEvent(QMoveEvent* event) override {
    if (event->spontaneous()) owner_->frameMoved(pos().x(), pos().y());
  }

 private:
  WSCmainWindow* owner_;
};

WSCmainWindow::WSCmainWindow(WSCbase* parent, const char* name) : WSCbase(parent, name) {
  looks_.shadowType = -1;
  looks_.shadowThickness = 0;
  looks_.width = 400;
  looks_.height = 300;
  property("titleString", title_, [this] {
    if (QWidget* w = WSQwidget(this)) w->setWindowTitle(WSQtext(title_.c_str(), false));
  });
  property("exit", exit_);
  setNativeWidget(new WSQmainWindowWidget(this));
}

void WSCmainWindow::frameMoved(int x, int y) {
  looks_.x = static_cast<short>(x);
  looks_.y = static_cast<short>(y);
}

void WSCmainWindow::closedByUser() {
  if (!getVisible()) return;
  setVisible(0);
  if (exit_ != 1) return;
  if (hasProcedure(WSEV_EXIT)) {
    execProcedure(WSEV_EXIT);
  } else if (QThread::currentThread()->loopLevel() > 0) {
    QCoreApplication::exit(0);
  } else {
    std::exit(0);
  }
}
