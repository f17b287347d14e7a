#include "refusal_qt.h"

#include <QApplication>
#include <QToolTip>

QString WSQrefusalText(const QString& characters) {
  return QString::fromUtf8("「%1」は Shift_JIS で表せないため入力できません").arg(characters);
}

void WSQrefuseInput(QWidget* widget, const QPoint& globalPos, const QString& characters) {
  QApplication::beep();
  QToolTip::showText(globalPos, WSQrefusalText(characters), widget);
}
