// A message or a question: the message text, an optional image and the
// buttons. Shows OK and Cancel unless told otherwise ("no" 1 adds No).
// Its window keeps the size set by "width" and "height": the user can
// neither resize nor maximise it.
#pragma once
#include "WSCbaseDialog.h"

class WSCmessageDialog : public WSCbaseDialog {
 public:
  WSCmessageDialog(WSCbase* parent, const char* instanceName);
  const char* getClassName() const override { return "WSCmessageDialog"; }

 protected:
  void applyGeometry() override;
};

// The application's shared message dialog, made on the first call (no parent
// window, instance name "app-fselect", title "Message", 400 x 120) and kept
// until the process ends.
WSCmessageDialog* WSGIappMessageDialog();
