#include "WSCmessageDialog.h"

WSCmessageDialog::WSCmessageDialog(WSCbase* parent, const char* instanceName)
    : WSCbaseDialog(parent, instanceName) {
  no_ = 0;
  updateButtons();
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
