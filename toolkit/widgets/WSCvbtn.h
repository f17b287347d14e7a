// A push button: a label with a raised frame that runs its WSEV_ACTIVATE
// procedures when clicked, or pressed with Space or Enter.
#pragma once
#include "WSCvlabel.h"

class WSCvbtn : public WSCvlabel {
 public:
  WSCvbtn(WSCbase* parent, const char* name);
  const char* getClassName() const override { return "WSCvbtn"; }

 protected:
  // A flat button: its frame shows only while the pointer is over it.
  struct Flat {};
  WSCvbtn(WSCbase* parent, const char* name, Flat);

 private:
  bool flat_ = false;
  friend class WSQbuttonWidget;
};
