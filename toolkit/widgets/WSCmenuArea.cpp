/*
 * WSCmenuArea keeps its width tied to its parent's client width. It does this both when its own
 * geometry is applied and when the parent asks where it goes at a given size, so it stretches with
 * the window.
 */
#include "WSCmenuArea.h"

#include <algorithm>

WSCmenuArea::WSCmenuArea(WSCbase* parent, const char* name) : WSCform(parent, name) {
  looks_.shadowType = 2;
  looks_.shadowThickness = 1;
  applyGeometry();
}

int WSCmenuArea::spanWidth(int parentWidth) const {
  const WSCbase* parent = getParent();
  if (!parent) return 0;
  // Example: a parent 400 wide with a frame thickness of 2 gives a strip of 396; the width never
  // drops below 1.
  return std::max(1, parentWidth - 2 * parent->looks().shadowThickness);
}

void WSCmenuArea::applyGeometry() {
  if (const WSCbase* parent = getParent()) {
    int width = 0, height = 0;
    parent->clientSize(&width, &height);
    looks_.width = static_cast<unsigned short>(spanWidth(width));
  }
  WSCform::applyGeometry();
}

void WSCmenuArea::placeFor(int width, int height, int* x, int* y, int* w, int* h) const {
  // The base placement supplies x, y and height; only the width is replaced, and with no parent
  // the span is 0 and the base width stays.
  WSCform::placeFor(width, height, x, y, w, h);
  // Anchored or not, the strip spans the parent.
  if (const int span = spanWidth(width)) *w = span;
}
