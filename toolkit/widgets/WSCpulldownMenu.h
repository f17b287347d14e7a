// A menu title in a menu bar that opens its menu below it.
//
// "menuItems": items separated by ",", fields by ":": the label (shown as
// written), the procedure name, the key letter, an item number and an image
// path; an item "SP" or "SEPARATOR" is a separator line. Choosing an item
// runs the menu's WSEV_VALUE_CH procedures, its WSEV_ACTIVATE procedures, then
// every procedure bound under the item's procedure name. While the menu is
// open a typed letter chooses the first item whose key begins with it.
// "shortcut": the access letter; Alt+letter in the window opens the menu.
#pragma once
#include <string>
#include <vector>

#include "WSCvlabel.h"

class WSCpulldownMenu : public WSCvlabel {
 public:
  WSCpulldownMenu(WSCbase* parent, const char* name);
  const char* getClassName() const override { return "WSCpulldownMenu"; }

  // The item last chosen, from 0; -1 before any.
  long getSelectedItem() const { return selected_; }

 protected:
  void looksChanged() override;

 private:
  struct Item {
    std::string label, procName, key, number, image;
    bool separator = false;
  };
  void parseItems(const char* text);
  void choose(size_t index);
  // True while input must not reach the menu: disabled, or a modal dialog is up.
  bool blocked() const;

  std::string menuItems_;
  std::string shortcut_;
  std::vector<Item> items_;
  long selected_ = -1;
  friend class WSQpulldownWidget;
};
