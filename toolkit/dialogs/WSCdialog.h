// A plain dialog: widgets created with it as their parent, above a row of
// OK, No and Cancel buttons ("ok" 0 and "no" 0 leave the Cancel button alone).
#pragma once
#include "WSCbaseDialog.h"

class WSCdialog : public WSCbaseDialog {
 public:
  WSCdialog(WSCbase* parent, const char* instanceName);
  const char* getClassName() const override { return "WSCdialog"; }
};
