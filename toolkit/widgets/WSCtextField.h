// A multi-line text field. Its text is the bytes it was given or that the
// user typed, in the default encoding (Shift_JIS); lines are split by LF.
#pragma once
#include <memory>
#include <vector>

#include "WSCbase.h"

class TextModel;
class TextFieldView;

class WSCtextField : public WSCbase {
 public:
  WSCtextField(WSCbase* parent, const char* name);
  ~WSCtextField() override;
  const char* getClassName() const override { return "WSCtextField"; }

  // Appends text at the end, wherever the cursor is, and runs the
  // value-change procedures once.
  long addString(const char* text, long encoding = -2);

  // Toolkit side: the view reports a user edit of its characters
  // [position, position + removed) replaced by `added` characters.
  void viewEdited(int position, int removed, int added);
  // Brings the view up to date with the text, if it lags behind.
  void syncView();

 protected:
  void looksChanged() override;
  void sensitivityChanged() override;

 private:
  void setText(const WSCvariant& value);
  void textChanged();  // view to be refreshed, procedures run
  void redrawLines();
  bool applyEdit(int position, int removed, int added);  // the model follows a user edit; false: no change  // show the lines in redraw_lines_ as their bytes read

  std::unique_ptr<TextModel> model_;
  TextFieldView* view_ = nullptr;
  std::string work_back_color_ = "DEF11";
  unsigned char enable_input_ = 1;
  unsigned long hbar_value_ = 0;
  bool view_stale_ = false;
  bool append_only_ = false;   // since the last sync, only appends
  size_t synced_size_ = 0;     // bytes the view shows, when append_only_
  bool sync_posted_ = false;
  bool editing_ = false;  // inside a user edit of the view
  std::vector<size_t> redraw_lines_;  // lines the view shows otherwise than their bytes read
};
