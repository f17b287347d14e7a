// Qt side of the objects' looks: colours, frames, gradients, label texts.
#pragma once
#include <QColor>
#include <QPainter>
#include <QString>
#include <QWidget>

#include "WSCbase.h"
#include "widget_qt.h"

// "#rrggbb", or "DEFn": the toolkit's default colour n, taken from the system
// palette (10 and 13 button face, 11 text-entry background, 15 light, 16 dark).
QColor WSQcolor(const std::string& spec);

// Fills rect with backColor, or the gradient that "gradation" asks for:
// 1 diagonal top-left to bottom-right, 5 top to bottom, through
// topShadowColor, backColor and bottomShadowColor.
void WSQpaintBackground(QPainter& painter, const QRect& rect, const WSCbase::Looks& looks);

// Draws the frame that shadowType and shadowThickness ask for
// (1 sunken, 2 raised, 3 etched, -1 or 0 none) and returns the area inside it.
QRect WSQpaintFrame(QPainter& painter, const QRect& rect, const WSCbase::Looks& looks);

// A raised (or, when pressed, sunken) frame of the given thickness.
void WSQpaintBevel(QPainter& painter, const QRect& rect, int thickness, const QColor& light, const QColor& dark,
                   bool sunken);

// "alignmentH" as Qt's horizontal alignment: 0 left, 1 right, else centred.
Qt::Alignment WSQalignment(unsigned char alignmentH);

// Colours a Qt editing widget inside an object: the area that takes the text
// in fieldColor, the rest in backColor, its frame in the shadow colours.
void WSQsetFieldPalette(QWidget* widget, const WSCbase::Looks& looks, const std::string& fieldColor);

// Shift_JIS bytes to Unicode for display. The two characters backslash
// and n become a line break when breaks is true.
QString WSQtext(const char* sjis, bool breaks = true);
