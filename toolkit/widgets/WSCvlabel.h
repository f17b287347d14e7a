// The drawn label: background, frame, text and image.
#pragma once
#include <memory>
#include <string>

#include "WSCbase.h"

class WSCvlabel : public WSCbase {
 public:
  WSCvlabel(WSCbase* parent, const char* name);
  const char* getClassName() const override { return "WSCvlabel"; }

 protected:
  // For classes that create a widget of their own (derived from the
  // label's); they call setNativeWidget themselves.
  struct NoWidget {};
  WSCvlabel(WSCbase* parent, const char* name, NoWidget);

  // Called after "labelString" or "labelPixmap" changed.
  virtual void contentChanged();
  void loadPixmap();

  std::shared_ptr<const std::string> label_;  // Shift_JIS bytes as set
  std::string pixmapPath_;
  unsigned char alignmentH_ = 2;  // 0 left, 1 right, 2 centre
  unsigned char emboss_ = 0;
  unsigned short maxLength_ = 0;

 private:
  void defineLabelProperties();
  friend class WSQlabelWidget;
};
