#include "WSCmainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <vector>

#include "images_qt.h"
#include "looks_qt.h"

class WSQmainWindowWidget : public QWidget {
 public:
  explicit WSQmainWindowWidget(WSCmainWindow* owner) : QWidget(nullptr, Qt::Window), owner_(owner) {
    setWindowIcon(WSQappIcon());
    // Everything inside draws with the program's colours, whatever the theme.
    setPalette(WSQprogramPalette());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    WSQpaintBackground(painter, rect(), owner_->looks(), palette());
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

void WSCmainWindow::childPlacementChanged() {
  // Children are placed one property at a time: measure once they all are.
  QWidget* w = WSQwidget(this);
  if (!w || minimumPending_) return;
  minimumPending_ = true;
  QTimer::singleShot(0, w, [this] {
    minimumPending_ = false;
    updateMinimumSize();
  });
}

namespace {

long long overlap(const QRect& a, const QRect& b) {
  const QRect both = a.intersected(b);
  return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

// Each child's place in a client area of size (width, height).
std::vector<QRect> placesFor(const std::vector<const WSCbase*>& children, int width, int height) {
  std::vector<QRect> places;
  for (const WSCbase* child : children) {
    int x, y, w, h;
    child->placeFor(width, height, &x, &y, &w, &h);
    places.emplace_back(x, y, w, h);
  }
  return places;
}

}  // namespace

void WSCmainWindow::updateMinimumSize() {
  QWidget* window = WSQwidget(this);
  if (!window) return;
  std::vector<const WSCbase*> children;
  for (const WSCbase* child : getChildren()) {
    const QWidget* w = WSQwidget(child);
    if (w && !w->isWindow()) children.push_back(child);  // not the dialogs
  }
  const int width = looks_.width, height = looks_.height;
  // What each pair covers of each other, and each child of the outside, as laid out now.
  const size_t n = children.size();
  auto covered = [&](const std::vector<QRect>& places, const QRect& client) {
    std::vector<long long> areas;
    for (size_t i = 0; i < n; ++i) {
      // The part of a child that lies outside the client area.
      areas.push_back(overlap(places[i], places[i]) - overlap(places[i], client));
      for (size_t j = i + 1; j < n; ++j) areas.push_back(overlap(places[i], places[j]));
    }
    return areas;
  };
  const std::vector<QRect> placed = placesFor(children, width, height);
  const std::vector<long long> allowed = covered(placed, QRect(0, 0, width, height));
  // Each child keeps the size it needs to be of use, or the one it has if smaller.
  std::vector<QSize> least;
  for (size_t i = 0; i < n; ++i) {
    int w, h;
    children[i]->leastUsableSize(&w, &h);
    least.push_back(QSize(w, h).boundedTo(placed[i].size()));
  }
  auto fits = [&](int w, int h) {
    const std::vector<QRect> places = placesFor(children, w, h);
    for (size_t i = 0; i < n; ++i)
      if (places[i].width() < least[i].width() || places[i].height() < least[i].height()) return false;
    const std::vector<long long> areas = covered(places, QRect(0, 0, w, h));
    for (size_t k = 0; k < areas.size(); ++k)
      if (areas[k] > allowed[k]) return false;
    return true;
  };
  int minWidth = width, minHeight = height;
  while (minWidth > 1 && fits(minWidth - 1, height)) --minWidth;
  while (minHeight > 1 && fits(minWidth, minHeight - 1)) --minHeight;
  window->setMinimumSize(minWidth, minHeight);
}
