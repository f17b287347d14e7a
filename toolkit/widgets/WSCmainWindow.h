// The application's top-level window. "x"/"y" place its outer frame,
// "width"/"height" size its client area; "titleString" is its title.
//
// Closing it (the close box) hides it; then, when "exit" is 1, its
// procedures on trigger WSEV_EXIT run, or, when it has none, the program
// ends. The window keeps its children: setVisible(1) brings it back as it was.
#pragma once
#include <string>

#include "WSCbase.h"

class WSCmainWindow : public WSCbase {
 public:
  WSCmainWindow(WSCbase* parent, const char* name);
  const char* getClassName() const override { return "WSCmainWindow"; }

 protected:
  // The window cannot be made smaller than the size at which a child would
  // cover another (or leave the client area) more than it does at the size
  // the window has once its children are placed, or would shrink below the
  // least size at which it is of use (WSCbase::leastUsableSize).
  void childPlacementChanged() override;

 private:
  void closedByUser();
  void frameMoved(int x, int y);
  void updateMinimumSize();

  std::string title_;
  unsigned char exit_ = 1;
  bool minimumPending_ = false;
  friend class WSQmainWindowWidget;
};
