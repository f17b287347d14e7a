#include "WSCmenuArea.h"

#include <algorithm>

WSCmenuArea::WSCmenuArea(WSCbase* parent, const char* name) : WSCform(parent, name) {
  looks_.shadowType = 2;
  looks_.shadowThickness = 1;
  applyGeometry();
}

int WSCmenuArea::spanWidth() const {
  const WSCbase* parent = getParent();
  if (!parent) return 0;
  int width = 0, height = 0;
  parent->clientSize(&width, &height);
  return std::max(1, width - 2 * parent->looks().shadowThickness);
}

void WSCmenuArea::applyGeometry() {
  if (const int span = spanWidth()) looks_.width = static_cast<unsigned short>(span);
  WSCform::applyGeometry();
}

void WSCmenuArea::parentResized(int width, int height) {
  WSCform::parentResized(width, height);
  // Without anchors on both sides the base keeps the old width.
  const int span = spanWidth();
  if (span && looks_.width != span) {
    applyGeometry();
    layoutChildren();
  }
}
