// The base of every dialog: a top-level window, created hidden, with a
// message, an image and up to three buttons (OK, No, Cancel), shown and
// waited for by popup().
//
// Properties: "titleString", "labelString" (the message; the two characters
// backslash and n break the line), "labelPixmap" (image left of the message),
// "ok", "no", "cancel" (which buttons show), "okString", "noString",
// "cancelString" (their texts), "modal" (the other windows take no input
// while it is shown), "defaultPosition" (centred on the desktop at every
// popup). "width" and "height" give the client size; a dialog is 100 high
// until "height" is set. Every popup shows the dialog at that size, however
// the user resized it while it was shown before. Children of a dialog live
// in its client area.
#pragma once
#include <string>

#include "WSCbase.h"

class WSQdialog;

class WSCbaseDialog : public WSCbase {
 public:
  WSCbaseDialog(WSCbase* parent, const char* instanceName);
  ~WSCbaseDialog() override;
  const char* getClassName() const override { return "WSCbaseDialog"; }
  void initialize() override;

  // Shows the dialog and runs a nested event loop of its own (not
  // QDialog::exec) until the user ends it, then hides it. Returns 1 for OK,
  // 2 for No, 0 for Cancel, the close box or Escape, and -1 when the dialog
  // did not become visible.
  virtual long popup();

  void setVisible(unsigned char visible) override;

 protected:
  // The dialog window, built once an application object exists; null before.
  WSQdialog* dialogWindow() const { return window_; }
  // Builds the window when it is missing and possible; true when it exists.
  bool ensureWindow();
  // Adds a class's own widgets to a freshly built window.
  virtual void buildContent() {}
  // Right after the window has been shown by popup(): place the focus.
  virtual void aboutToRun();
  // The OK button was pressed (or its equivalent); the base ends with 1.
  virtual void okPressed();
  // Ends the running dialog with result r.
  void finish(int r);
  // Shows or hides the buttons and sets their texts from the properties.
  void updateButtons();

  unsigned char ok_ = 1, no_ = 1, cancel_ = 1;

 private:
  void buildWindow();
  void updateTexts();
  void setSize(unsigned short width, unsigned short height);

  WSQdialog* window_ = nullptr;
  std::string title_, label_, pixmap_;
  std::string okString_ = "OK", noString_ = "NO", cancelString_ = "Cancel";
  unsigned char modal_ = 0, defaultPosition_ = 0;
  // The size given through "width" and "height"; looks_ holds the current one.
  unsigned short givenWidth_ = 0, givenHeight_ = 0;
};
