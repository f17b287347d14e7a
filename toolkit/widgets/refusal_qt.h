// Telling the user that typed, pasted or dropped text was refused: a beep and a tooltip at the
// caret naming the characters, never a modal dialog.
#pragma once

#include <QPoint>
#include <QString>

class QWidget;

// 「X」は Shift_JIS で表せないため入力できません
QString WSQrefusalText(const QString& characters);

// Beeps and shows the refusal at globalPos (the caret), for widget. The note
// goes at the next key, input-method text, paste or drop in widget, at the
// next mouse press, or after its time.
void WSQrefuseInput(QWidget* widget, const QPoint& globalPos, const QString& characters);
