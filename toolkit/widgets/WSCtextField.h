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

  // Empties the field as a set of "" does (the value-change procedures run
  // when it held text), and keeps what it held for restoreKept: the text
  // (not copied), the caret, selection, scroll position and undo history.
  // Throws std::bad_alloc, with nothing changed, when that cannot be done.
  void clearKeeping();
  // Gives back what clearKeeping kept, in place of the text since, without
  // allocating; the value-change procedures run when the text differs.
  // Nothing when nothing is kept.
  void restoreKept();
  // Lets go of what clearKeeping kept (the text goes once no one holds it).
  void dropKept();

 protected:
  void looksChanged() override;
  void sensitivityChanged() override;

 private:
  std::shared_ptr<const std::string> text() const;
  void setText(std::shared_ptr<std::string> bytes);

  struct Kept;

  std::unique_ptr<TextModel> model_;
  std::unique_ptr<Kept> kept_;
  WSQtextView* view_ = nullptr;
  std::string work_back_color_ = "DEF11";
  unsigned char enable_input_ = 1;
  unsigned long hbar_value_ = 0;
};
