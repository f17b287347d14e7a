// The rule of the single-line text fields (the input fields, the file
// dialog's name field): of what comes in, typed, pasted, dropped or from an
// input method, the text up to its first line break (CR, LF, VT, FF, NEL,
// U+2028, U+2029) is kept, a TAB becomes a space and other control
// characters are left out.
#pragma once

#include <QString>

class QLineEdit;

bool WSQisLineBreak(char16_t c);

// Applies the rule to text, the field's whole text after an edit whose new
// part ends at the caret pos (moved along). The text before the edit held
// no line break, so any break lies in what came in.
void WSQkeepOneLine(QString& text, int& pos);

// Ctrl+V (or Shift+Insert) and the context menu's paste in edit put in the
// clipboard's first line as one undoable step of its own. What else comes in
// with line breaks is cut by the field's validator, which makes the line
// edit forget its undo steps.
void WSQpasteOneLine(QLineEdit* edit);
