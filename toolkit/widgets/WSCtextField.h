// A multi-line text field. Its text is the bytes it was given or that the
// user typed, in the default encoding (Shift_JIS); lines are split by LF.
#pragma once
#include <memory>
#include <string>

#include "WSCbase.h"

class TextModel;
class WSQtextView;

class WSCtextField : public WSCbase {
 public:
  WSCtextField(WSCbase* parent, const char* name);
  ~WSCtextField() override;
  const char* getClassName() const override { return "WSCtextField"; }

  // Appends text at the end, wherever the cursor is, and runs the
  // value-change procedures once.
  long addString(const char* text, long encoding = -2);
  // Makes room at once for the text to grow to `bytes` bytes by addString,
  // so that the appends copy nothing already held. Changes nothing that is
  // shown; on too little memory it is left undone.
  void reserveString(unsigned long long bytes);

  // Three lines high, with room for the sideways scroll bar.
  void leastUsableSize(int* width, int* height) const override;

 protected:
  void looksChanged() override;
  void sensitivityChanged() override;

 private:
  std::shared_ptr<const std::string> text() const;
  void setText(std::shared_ptr<std::string> bytes);

  std::unique_ptr<TextModel> model_;
  WSQtextView* view_ = nullptr;
  std::string work_back_color_ = "DEF11";
  unsigned char enable_input_ = 1;
  unsigned long hbar_value_ = 0;
};
