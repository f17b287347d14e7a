/*
 * WSQdialog lays out its own children by hand: an optional image on the left, a content widget
 * beside it (the message label unless setContent replaces it), and a centred row of whichever OK,
 * No and Cancel buttons are not hidden. relayout recomputes every position from the current size
 * and runs on each resize. A button click only calls onButton and never closes the dialog itself.
 * runLoop spins a nested event loop that setVisible(false) ends, and onHidden is called after each
 * hide.
 */
#include "dialogs_qt.h"

#include <QEventLoop>
#include <QPointer>
#include <QResizeEvent>
#include <algorithm>
#include <vector>

namespace {
constexpr int kMargin = 10;
constexpr int kSpacing = 8;
constexpr int kMinButtonWidth = 80;
constexpr int kMinButtonHeight = 26;
}  // namespace

WSQdialog::WSQdialog(QWidget* parent) : QDialog(parent) {
  image_ = new QLabel(this);
  image_->setAlignment(Qt::AlignCenter);
  image_->hide();
  message_ = new QLabel(this);
  message_->setWordWrap(true);
  message_->setTextFormat(Qt::PlainText);
  message_->setAlignment(Qt::AlignCenter);
  message_->hide();
  content_ = message_;
  // Left to right, and in this order in the focus chain: OK, No, Cancel.
  const Button order[3] = {Ok, No, Cancel};
  for (Button which : order) {
    auto* b = new QPushButton(this);
    b->setAutoDefault(true);
    connect(b, &QPushButton::clicked, this, [this, which] {
      // With no onButton handler a click does nothing, and the dialog stays open.
      if (onButton) onButton(which);
    });
    buttons_[which] = b;
  }
}

void WSQdialog::setContent(QWidget* w) {
  if (!w || w == content_) return;
  w->setParent(this);
  message_->hide();
  content_ = w;
  content_->show();
  relayout();
}

void WSQdialog::relayout() {
  const int w = width(), h = height();

  // The button row, centred at the bottom.
  std::vector<QPushButton*> shown;
  for (Button which : {Ok, No, Cancel})
    if (!buttons_[which]->isHidden()) shown.push_back(buttons_[which]);
  int rowHeight = 0;
  if (!shown.empty()) {
    std::vector<int> widths;
    int total = kSpacing * static_cast<int>(shown.size() - 1);
    for (QPushButton* b : shown) {
      const QSize hint = b->sizeHint();
      widths.push_back(std::max(hint.width(), kMinButtonWidth));
      rowHeight = std::max(rowHeight, std::max(hint.height(), kMinButtonHeight));
      total += widths.back();
    }
    const int room = std::max(1, w - 2 * kMargin);
    // Example: a width of 200 gives a room of 180; three buttons of 80 need 80*3 + 2*8 = 256, so
    // each gets (180 - 16) / 3 = 54, the total becomes 180 and the row starts at x = (200 - 180) /
    // 2 = 10.
    if (total > room) {  // narrow window: share the room
      const int each = std::max(1, (room - kSpacing * static_cast<int>(shown.size() - 1)) /
                                       static_cast<int>(shown.size()));
      std::fill(widths.begin(), widths.end(), each);
      total = room;
    }
    int x = (w - total) / 2;
    const int y = h - kMargin - rowHeight;
    for (size_t i = 0; i < shown.size(); ++i) {
      shown[i]->setGeometry(x, y, widths[i], rowHeight);
      x += widths[i] + kSpacing;
    }
  }

  // Image and content above it.
  QRect area(kMargin, kMargin, w - 2 * kMargin, h - 2 * kMargin - (rowHeight ? rowHeight + kMargin : 0));
  // A very small window would otherwise give a zero or negative area to the image and content.
  if (area.width() < 1) area.setWidth(1);
  if (area.height() < 1) area.setHeight(1);
  const bool hasImage = image_->pixmap().isNull() == false;
  image_->setVisible(hasImage);
  if (hasImage) {
    const QSize size = image_->pixmap().deviceIndependentSize().toSize();
    // The image is centred vertically only beside the message label; with other content it sits at
    // the top of the area.
    const int y = content_ == message_ ? area.top() + std::max(0, (area.height() - size.height()) / 2) : area.top();
    image_->setGeometry(area.left(), y, size.width(), size.height());
    area.setLeft(area.left() + size.width() + kMargin);
  }
  if (content_ == message_) {
    message_->setAlignment(hasImage ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    message_->setVisible(!message_->text().isEmpty());
  }
  content_->setGeometry(area);
}

int WSQdialog::runLoop() {
  // A second call while a loop runs, or a call on a hidden dialog, returns the current result at
  // once instead of nesting another loop.
  if (loop_ || !isVisible()) return result();
  QEventLoop loop;
  loop_ = &loop;
  QPointer<WSQdialog> guard(this);
  loop.exec(QEventLoop::DialogExec);
  // A handler may delete the dialog while the loop runs; then loop_ and result() must not be
  // touched, so Cancel is returned.
  if (!guard) return Cancel;
  loop_ = nullptr;
  return result();
}

void WSQdialog::setVisible(bool visible) {
  QDialog::setVisible(visible);
  if (visible) return;
  // Hiding is what ends the loop that runLoop started.
  if (loop_) loop_->exit();
  if (onHidden) onHidden();
}

void WSQdialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Only dialogs whose minimum size equals their maximum are held back; a maximise or full-screen
  // state is stripped and the fixed size restored.
  if (event->type() != QEvent::WindowStateChange || minimumSize() != maximumSize()) return;
  const Qt::WindowStates grown = Qt::WindowMaximized | Qt::WindowFullScreen;
  if (windowState() & grown) {
    setWindowState(windowState() & ~grown);
    resize(minimumSize());
  }
}

void WSQdialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  relayout();
}
