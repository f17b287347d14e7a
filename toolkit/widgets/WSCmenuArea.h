// A strip for menus or tool buttons. It always spans its parent: as wide
// as the parent's client area less twice the parent's frame thickness.
#pragma once
#include "WSCform.h"

class WSCmenuArea : public WSCform {
 public:
  WSCmenuArea(WSCbase* parent, const char* name);
  const char* getClassName() const override { return "WSCmenuArea"; }

  void placeFor(int width, int height, int* x, int* y, int* w, int* h) const override;

 protected:
  void applyGeometry() override;

 private:
  // The width the strip takes in a parent parentWidth wide; 0 without a parent.
  int spanWidth(int parentWidth) const;
};
