// A flat button, for tool bars: its image centred, its frame drawn only
// while the pointer is over it.
#pragma once
#include "WSCvbtn.h"

class WSCvfbtn : public WSCvbtn {
 public:
  WSCvfbtn(WSCbase* parent, const char* name);
  const char* getClassName() const override { return "WSCvfbtn"; }
};
