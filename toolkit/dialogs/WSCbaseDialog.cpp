#include "WSCbaseDialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "dialogs_qt.h"
#include "images_qt.h"
#include "looks_qt.h"

namespace {

// The window a dialog belongs to: that of the nearest ancestor with a widget.
QWidget* ownerWindow(const WSCbase* parent) {
  for (const WSCbase* o = parent; o; o = o->getParent())
    if (QWidget* w = WSQwidget(o)) return w->window();
  return nullptr;
}

}  // namespace

WSCbaseDialog::WSCbaseDialog(WSCbase* parent, const char* instanceName) : WSCbase(parent, instanceName) {
  looks_.height = 100;

  const auto texts = &WSCbaseDialog::updateTexts;
  const auto buttons = &WSCbaseDialog::updateButtons;
  property("titleString", title_, texts);
  property("labelString", label_, texts);
  property("labelPixmap", pixmap_, texts);
  property("okString", okString_, buttons);
  property("noString", noString_, buttons);
  property("cancelString", cancelString_, buttons);
  flagProperty("ok", ok_, buttons);
  flagProperty("no", no_, buttons);
  flagProperty("cancel", cancel_, buttons);
  flagProperty("modal", modal_);
  flagProperty("defaultPosition", defaultPosition_);
  givenWidth_ = looks_.width;
  givenHeight_ = looks_.height;
  defineProperty(
      "width", PT_USHORT,
      [this](const WSCvariant& v) { setSize(static_cast<unsigned short>(v.getLong()), givenHeight_); },
      [this] { return WSCvariant(static_cast<long>(looks_.width)); });
  defineProperty(
      "height", PT_USHORT,
      [this](const WSCvariant& v) { setSize(givenWidth_, static_cast<unsigned short>(v.getLong())); },
      [this] { return WSCvariant(static_cast<long>(looks_.height)); });

  buildWindow();
}

WSCbaseDialog::~WSCbaseDialog() {
  // The window itself goes with the object (WSCbase); it must not call back.
  if (window_) {
    window_->onButton = nullptr;
    window_->onHidden = nullptr;
  }
}

void WSCbaseDialog::initialize() { ensureWindow(); }

void WSCbaseDialog::buildWindow() {
  if (window_ || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  auto* w = new WSQdialog(ownerWindow(getParent()));
  window_ = w;
  w->onButton = [this](WSQdialog::Button which) {
    switch (which) {
      case WSQdialog::Ok: okPressed(); break;
      case WSQdialog::No: finish(WSQdialog::No); break;
      default: finish(WSQdialog::Cancel); break;
    }
  };
  w->onHidden = [this] {
    if (getVisible()) WSCbase::setVisible(0);
  };
  setNativeWidget(w);
  updateTexts();
  updateButtons();
}

void WSCbaseDialog::setSize(unsigned short width, unsigned short height) {
  givenWidth_ = width;
  givenHeight_ = height;
  if (width == looks_.width && height == looks_.height) return;
  looks_.width = width;
  looks_.height = height;
  applyGeometry();
  layoutChildren();
}

bool WSCbaseDialog::ensureWindow() {
  if (!window_) {
    buildWindow();
    if (window_) buildContent();
  }
  return window_ != nullptr;
}

void WSCbaseDialog::updateTexts() {
  if (!window_) return;
  window_->setWindowTitle(WSQtext(title_.c_str(), false));
  window_->messageLabel()->setText(WSQtext(label_.c_str()));
  window_->imageLabel()->setPixmap(pixmap_.empty() ? QPixmap() : WSQloadImage(pixmap_.c_str()));
  window_->relayout();
}

void WSCbaseDialog::updateButtons() {
  if (!window_) return;
  const struct {
    WSQdialog::Button which;
    unsigned char shown;
    const std::string& text;
  } buttons[] = {{WSQdialog::Ok, ok_, okString_}, {WSQdialog::No, no_, noString_},
                 {WSQdialog::Cancel, cancel_, cancelString_}};
  for (const auto& b : buttons) {
    QPushButton* button = window_->button(b.which);
    button->setText(WSQtext(b.text.c_str()));
    button->setHidden(!b.shown);
  }
  window_->relayout();
}

void WSCbaseDialog::setVisible(unsigned char visible) {
  if (visible) ensureWindow();
  WSCbase::setVisible(visible);
}

long WSCbaseDialog::popup() {
  if (!ensureWindow() || window_->looping()) return -1;
  WSQdialog* w = window_;
  // Shown before through "vis": show it afresh, with this popup's modality.
  if (w->isVisible()) w->hide();
  w->setResult(WSQdialog::Cancel);

  // Back at its own size, whatever the user made of it last time.
  looks_.width = givenWidth_;
  looks_.height = givenHeight_;
  if (defaultPosition_) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect desktop = screen->geometry();
      looks_.x = static_cast<short>(desktop.x() + (desktop.width() - static_cast<int>(looks_.width)) / 2);
      looks_.y = static_cast<short>(desktop.y() + (desktop.height() - static_cast<int>(looks_.height)) / 2);
    }
  }
  applyGeometry();
  layoutChildren();
  w->setWindowModality(modal_ ? Qt::ApplicationModal : Qt::NonModal);

  QPointer<QWidget> before = QApplication::activeWindow();
  WSCbase::setVisible(1);
  if (!w->isVisible()) {
    WSCbase::setVisible(0);
    return -1;
  }
  aboutToRun();
  const int result = w->runLoop();
  WSCbase::setVisible(0);
  // Keys go back to the window that had them, also where no window manager
  // hands the focus back.
  if (before && before != w && before->isVisible()) before->activateWindow();
  // What the dialog covered is painted again now, not when the program next
  // returns to its event loop: the command that goes on may run long. Each
  // widget is painted itself: the window's paint alone left the editor out.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != w && top->isVisible()) {
      top->repaint();
      for (QWidget* child : top->findChildren<QWidget*>())
        if (child->isVisible()) child->repaint();
    }
  return result;
}

void WSCbaseDialog::aboutToRun() {
  for (WSQdialog::Button which : {WSQdialog::Ok, WSQdialog::No, WSQdialog::Cancel}) {
    QPushButton* b = window_->button(which);
    if (!b->isHidden()) {
      b->setFocus(Qt::ActiveWindowFocusReason);
      return;
    }
  }
}

void WSCbaseDialog::okPressed() { finish(WSQdialog::Ok); }

void WSCbaseDialog::finish(int r) {
  if (window_) window_->done(r);
}
