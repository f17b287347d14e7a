/*
 * A message dialog that hides the No button by default and, whenever its geometry is applied,
 * gives its window a title bar with only a close box and a size fixed to looks_.
 * WSGIappMessageDialog builds one shared instance on first use and sets it up once.
 */
#include "WSCmessageDialog.h"

#include "dialogs_qt.h"

WSCmessageDialog::WSCmessageDialog(WSCbase* parent, const char* instanceName)
    : WSCbaseDialog(parent, instanceName) {
  no_ = 0;
  // The base constructor already built any window with No showing, so the buttons are refreshed
  // after no_ changes.
  updateButtons();
}

void WSCmessageDialog::applyGeometry() {
  WSCbaseDialog::applyGeometry();
  QDialog* w = dialogWindow();
  if (!w) return;
  // A title bar with a close box only; flags change only while hidden, as
  // a change would hide the window.
  const Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                Qt::MSWindowsFixedSizeDialogHint;
  if (w->windowFlags() != flags && !w->isVisible()) w->setWindowFlags(flags);
  // The window is fixed to looks_, so the user cannot resize it.
  w->setFixedSize(looks_.width, looks_.height);
}

WSCmessageDialog* WSGIappMessageDialog() {
  static WSCmessageDialog* dialog = nullptr;
  if (!dialog) {
    dialog = new WSCmessageDialog(nullptr, "app-fselect");
    dialog->initialize();
    dialog->setPropertyV(_WSNtitleString(), "Message");
    dialog->setPropertyV(_WSNwidth(), static_cast<unsigned short>(400));
    dialog->setPropertyV(_WSNheight(), static_cast<unsigned short>(120));
    dialog->setPropertyV(_WSNlabelPixmap(), "$(WSDIR)/sys/pixmaps/bi23.xpm");
  }
  return dialog;
}
