// Qt side of the objects' looks: colours, frames, gradients, label texts.
#pragma once
#include <QColor>
#include <QPainter>
#include <QString>
#include <QWidget>
#include <initializer_list>

#include "WSCbase.h"
#include "widget_qt.h"

// The main window's own palette, the same under any desktop theme: light grey
// faces, white text areas, black text, and every text colour at least
// kWSQminContrast against the background it is drawn on. The main window
// sets it, and everything inside it draws with it; dialogs and popups follow
// the desktop's theme as a whole.
const QPalette& WSQprogramPalette();

// The least contrast a text keeps against its background (WCAG AA).
constexpr double kWSQminContrast = 4.5;

// The contrast a greyed text (a control that cannot be used) has against its
// background: plainly lighter than a live one, still legible.
constexpr double kWSQgreyedContrast = 2.75;

// The contrast ratio of two colours, 1 to 21, as WCAG defines it.
double WSQcontrast(const QColor& a, const QColor& b);

// text itself when it keeps kWSQminContrast against every colour in backs,
// else text moved towards black or white, as little as gets it there.
QColor WSQreadable(const QColor& text, std::initializer_list<QColor> backs);

// "#rrggbb", or "DEFn": the toolkit's default colour n, taken from palette,
// the palette of the widget it is drawn in (10 and 13 button face, 11
// text-entry background, 15 light, 16 dark).
QColor WSQcolor(const std::string& spec, const QPalette& palette);

// Fills rect with backColor, or the gradient that "gradation" asks for:
// 1 diagonal top-left to bottom-right, 5 top to bottom, through
// topShadowColor, backColor and bottomShadowColor.
void WSQpaintBackground(QPainter& painter, const QRect& rect, const WSCbase::Looks& looks, const QPalette& palette);

// The background's colour at point p of rect, as WSQpaintBackground fills it.
QColor WSQbackgroundAt(const QRect& rect, const QPoint& p, const WSCbase::Looks& looks, const QPalette& palette);

// The ink of a greyed text over the background that WSQpaintBackground fills
// rect with: at each point kWSQgreyedContrast against the background there,
// darker on a light background, lighter on a dark one.
QBrush WSQgreyedInk(const QRect& rect, const WSCbase::Looks& looks, const QPalette& palette);

// Draws the frame that shadowType and shadowThickness ask for
// (1 sunken, 2 raised, 3 etched, -1 or 0 none) and returns the area inside it.
QRect WSQpaintFrame(QPainter& painter, const QRect& rect, const WSCbase::Looks& looks, const QPalette& palette);

// A raised (or, when pressed, sunken) frame of the given thickness.
void WSQpaintBevel(QPainter& painter, const QRect& rect, int thickness, const QColor& light, const QColor& dark,
                   bool sunken);

// "alignmentH" as Qt's horizontal alignment: 0 left, 1 right, else centred.
Qt::Alignment WSQalignment(unsigned char alignmentH);

// Colours a Qt editing widget inside an object: the area that takes the text
// in fieldColor, the rest in backColor, its frame in the shadow colours; its
// texts stay readable on them. DEFn resolve against the palette it inherits.
void WSQsetFieldPalette(QWidget* widget, const WSCbase::Looks& looks, const std::string& fieldColor);

// Shift_JIS bytes to Unicode for display. The two characters backslash
// and n become a line break when breaks is true.
QString WSQtext(const char* sjis, bool breaks = true);
