// A container: a drawn area (background and frame) that holds other objects.
#pragma once
#include "WSCbase.h"

class WSCform : public WSCbase {
 public:
  WSCform(WSCbase* parent, const char* name);
  const char* getClassName() const override { return "WSCform"; }

 protected:
  // For classes that create a widget of their own; they call
  // setNativeWidget themselves.
  struct NoWidget {};
  WSCform(WSCbase* parent, const char* name, NoWidget);
};
