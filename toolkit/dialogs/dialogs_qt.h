// Qt side of the toolkit's dialogs: the top-level dialog window with an image,
// a content area and a row of OK / No / Cancel buttons. Toolkit use only.
#pragma once
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>

class QEventLoop;

class WSQdialog : public QDialog {
 public:
  // The result each button gives.
  enum Button { Cancel = 0, Ok = 1, No = 2 };

  explicit WSQdialog(QWidget* parent);

  QPushButton* button(Button which) const { return buttons_[which]; }
  QLabel* messageLabel() const { return message_; }
  QLabel* imageLabel() const { return image_; }
  // Put w in place of the message label, right of the image.
  void setContent(QWidget* w);
  // Place image, content and buttons for the current size.
  void relayout();

  // Runs a nested event loop until the dialog is hidden; returns its result.
  int runLoop();
  bool looping() const { return loop_ != nullptr; }

  void setVisible(bool visible) override;

  // Called with the button pressed; the dialog ends only when the handler says so.
  std::function<void(Button)> onButton;
  // Called whenever the window has been hidden.
  std::function<void()> onHidden;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // A dialog of fixed size (minimum equal to maximum) is never maximised.
  void changeEvent(QEvent* event) override;

 private:
  QLabel* image_;
  QLabel* message_;
  QWidget* content_;
  QPushButton* buttons_[3];
  QEventLoop* loop_ = nullptr;
};
