// A single-line input field inside a drawn frame. "labelString" holds its
// line as Shift_JIS bytes; WSEV_VALUE_CH procedures run on every change,
// by the user or by the program, and never for a text equal to the old one.
// It holds one line of printable text: of any text that comes in, what
// precedes the first line break, with TAB as a space and no other control
// character.
#pragma once
#include "WSCvlabel.h"

class WSCvifield : public WSCvlabel {
 public:
  WSCvifield(WSCbase* parent, const char* name);
  const char* getClassName() const override { return "WSCvifield"; }

  static constexpr unsigned short kDefaultMaxLength = 64;
  static constexpr unsigned short kMaxMaxLength = 1024;

  // Ten full-width characters across.
  void leastUsableSize(int* width, int* height) const override;

 protected:
  void looksChanged() override;

 private:
  const std::shared_ptr<const std::string>& text() const { return label_; }
  void setText(std::shared_ptr<const std::string> bytes);
  unsigned short maxLength() const { return maxLength_; }
  void setMaxLength(unsigned short length);
  // The user changed the field's text.
  void edited();
  friend class WSQifieldWidget;
};
