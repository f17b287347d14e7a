/*
 * Turns the toolkit's looks into Qt drawing. Colour specs in the WSCbase::Looks strings resolve
 * through WSQcolor against a palette, and the painting helpers build on that for backgrounds,
 * bevelled frames and greyed text. Contrast follows the WCAG luminance formula, and WSQreadable
 * and greyedOn move a colour towards black or white until it reaches a target ratio. Gradients
 * come only from gradientOf, so the fill, the colour sampled at a point and the greyed ink agree.
 */
#include "looks_qt.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "sjiscodec_qt.h"

namespace {

// Each sRGB channel is linearised (a straight line near zero, a 2.4 power above) and weighted,
// green most; the result runs from 0 for black to 1 for white.
double luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Starts at 21, the highest possible ratio, so an empty backs gives 21 and any text passes.
double leastContrast(const QColor& text, std::initializer_list<QColor> backs) {
  double least = 21.0;
  for (const QColor& back : backs) least = std::min(least, WSQcontrast(text, back));
  return least;
}

// Blends each sRGB channel straight, t 0 giving from and 1 giving to; the result is opaque
// whatever the inputs' alpha.
QColor mixed(const QColor& from, const QColor& to, double t) {
  return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                          static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                          static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t));
}

// The light face colours that the toolkit's widgets were drawn with by default.
QPalette makeProgramPalette() {
  const QColor black(0x00, 0x00, 0x00), white(0xff, 0xff, 0xff), face(0xef, 0xef, 0xef);
  QPalette p;
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    // Disabled widgets get face-coloured text areas and lighter Dark and Shadow.
    const bool off = g == QPalette::Disabled;
    p.setColor(g, QPalette::Window, face);
    p.setColor(g, QPalette::Button, face);
    p.setColor(g, QPalette::Base, off ? face : white);
    p.setColor(g, QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7));
    p.setColor(g, QPalette::Light, white);
    p.setColor(g, QPalette::Midlight, QColor(0xca, 0xca, 0xca));
    p.setColor(g, QPalette::Mid, QColor(0xb8, 0xb8, 0xb8));
    p.setColor(g, QPalette::Dark, off ? QColor(0xbe, 0xbe, 0xbe) : QColor(0x9f, 0x9f, 0x9f));
    p.setColor(g, QPalette::Shadow, off ? QColor(0xb1, 0xb1, 0xb1) : QColor(0x76, 0x76, 0x76));
    // Greyed text stays readable; the selection is dark enough for white text.
    const QColor text = off ? WSQreadable(QColor(0xbe, 0xbe, 0xbe), {face, white}) : black;
    p.setColor(g, QPalette::WindowText, text);
    p.setColor(g, QPalette::Text, text);
    p.setColor(g, QPalette::ButtonText, text);
    p.setColor(g, QPalette::PlaceholderText, WSQreadable(QColor(0x80, 0x80, 0x80), {face, white}));
    p.setColor(g, QPalette::BrightText, white);
    // WSQreadable darkens the highlight if needed until the white HighlightedText reaches
    // kWSQminContrast on it.
    p.setColor(g, QPalette::Highlight, WSQreadable(off ? QColor(0x91, 0x91, 0x91) : QColor(0x30, 0x8c, 0xc6), {white}));
    p.setColor(g, QPalette::HighlightedText, white);
    p.setColor(g, QPalette::Link, QColor(0x00, 0x00, 0xff));
    p.setColor(g, QPalette::LinkVisited, QColor(0xff, 0x00, 0xff));
    p.setColor(g, QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
    p.setColor(g, QPalette::ToolTipText, black);
  }
  return p;
}

}  // namespace

const QPalette& WSQprogramPalette() {
  // Built on the first call and shared after that.
  static const QPalette palette = makeProgramPalette();
  return palette;
}

double WSQcontrast(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  // The lighter luminance plus 0.05, over the darker plus 0.05: black on white gives 1.05 / 0.05 =
  // 21, and equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor WSQreadable(const QColor& text, std::initializer_list<QColor> backs) {
  if (leastContrast(text, backs) >= kWSQminContrast) return text;
  const QColor black(Qt::black), white(Qt::white);
  // Moves towards whichever of black and white stands out more against the worst of backs.
  const QColor towards = leastContrast(black, backs) >= leastContrast(white, backs) ? black : white;
  constexpr int kSteps = 64;
  // Tries 63 blends in steps of 1/64 and returns the first that passes, so the colour moves no
  // further than needed, to within one step. If none passes, the pure extreme is returned.
  for (int i = 1; i < kSteps; ++i) {
    const QColor c = mixed(text, towards, static_cast<double>(i) / kSteps);
    if (leastContrast(c, backs) >= kWSQminContrast) return c;
  }
  return towards;
}

QColor WSQcolor(const std::string& spec, const QPalette& palette) {
  // Only the 7-character hex form is tried here; a bad hex string falls through to the later
  // checks.
  if (spec.size() == 7 && spec[0] == '#') {
    QColor c(QString::fromLatin1(spec.c_str()));
    if (c.isValid()) return c;
  }
  if (spec.compare(0, 3, "DEF") == 0) {
    // System colours, the same whatever state the widget is in.
    auto color = [&palette](QPalette::ColorRole role) { return palette.color(QPalette::Active, role); };
    // atoi reads the digits after DEF, and none reads as 0 (WindowText). Unlisted numbers, such as
    // 10 and 13, give the button face.
    switch (std::atoi(spec.c_str() + 3)) {
      case 0: return color(QPalette::WindowText);
      case 11: return color(QPalette::Base);
      case 12: return color(QPalette::Text);
      case 14: return color(QPalette::Highlight);
      case 15: return color(QPalette::Light);
      case 16: return color(QPalette::Dark);
      case 17: return color(QPalette::Shadow);
      default: return color(QPalette::Button);
    }
  }
  // Other text is tried as a colour name that Qt knows; an unknown one gives the button face,
  // never an invalid colour.
  QColor named(QString::fromLatin1(spec.c_str()));
  return named.isValid() ? named : palette.color(QPalette::Active, QPalette::Button);
}

namespace {

// The gradient "gradation" asks for across rect; none for a plain fill.
bool gradientOf(const QRect& rect, const WSCbase::Looks& looks, const QPalette& palette, QLinearGradient* gradient) {
  // Only gradation 1 (diagonal) and 5 (down the left edge) draw a gradient.
  if (looks.gradation != 1 && looks.gradation != 5) return false;
  *gradient = QLinearGradient(rect.topLeft(), looks.gradation == 1 ? rect.bottomRight() : rect.bottomLeft());
  // Top shadow colour at the start, back colour halfway, bottom shadow colour at the end.
  gradient->setColorAt(0.0, WSQcolor(looks.topShadowColor, palette));
  gradient->setColorAt(0.5, WSQcolor(looks.backColor, palette));
  gradient->setColorAt(1.0, WSQcolor(looks.bottomShadowColor, palette));
  return true;
}

}  // namespace

void WSQpaintBackground(QPainter& painter, const QRect& rect, const WSCbase::Looks& looks, const QPalette& palette) {
  QLinearGradient gradient;
  if (gradientOf(rect, looks, palette, &gradient))
    painter.fillRect(rect, gradient);
  else
    painter.fillRect(rect, WSQcolor(looks.backColor, palette));
}

QColor WSQbackgroundAt(const QRect& rect, const QPoint& p, const WSCbase::Looks& looks, const QPalette& palette) {
  QLinearGradient gradient;
  if (!gradientOf(rect, looks, palette, &gradient)) return WSQcolor(looks.backColor, palette);
  // Where p falls on the gradient's line, 0 to 1.
  const QPointF a = gradient.start(), b = gradient.finalStop(), d = b - a;
  const double length2 = QPointF::dotProduct(d, d);
  // Projects p onto the line: t = (p − a)·d / |d|². A zero-length line counts as the start. For
  // example, a 100×100 rect at the origin with gradation 5 runs from (0,0) to (0,99), and p =
  // (10,49) gives t = 49·99/9801 ≈ 0.495.
  double t = length2 > 0 ? QPointF::dotProduct(QPointF(p) - a, d) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const QGradientStops stops = gradient.stops();
  // Blends from the stop before the first one at or past t. With t ≈ 0.495, that is 99% of the way
  // from the top shadow colour to the back colour.
  for (int i = 1; i < stops.size(); ++i)
    if (t <= stops[i].first) {
      const double span = stops[i].first - stops[i - 1].first;
      return mixed(stops[i - 1].second, stops[i].second, span > 0 ? (t - stops[i - 1].first) / span : 0.0);
    }
  return stops.back().second;
}

namespace {

// The colour on the way from back to black or white (whichever stands out
// more) that has kWSQgreyedContrast against back.
QColor greyedOn(const QColor& back) {
  const QColor black(Qt::black), white(Qt::white);
  // If even the stronger extreme has no more than the target contrast, it is the best available
  // and is returned.
  const QColor towards = WSQcontrast(black, back) >= WSQcontrast(white, back) ? black : white;
  if (WSQcontrast(towards, back) <= kWSQgreyedContrast) return towards;
  double lo = 0.0, hi = 1.0;
  // Bisection keeps lo below the target contrast and hi at or above it. After 24 halvings, hi is
  // returned, so the result reaches the target.
  for (int i = 0; i < 24; ++i) {
    const double mid = (lo + hi) / 2;
    (WSQcontrast(mixed(back, towards, mid), back) < kWSQgreyedContrast ? lo : hi) = mid;
  }
  return mixed(back, towards, hi);
}

}  // namespace

QBrush WSQgreyedInk(const QRect& rect, const WSCbase::Looks& looks, const QPalette& palette) {
  QLinearGradient gradient;
  if (!gradientOf(rect, looks, palette, &gradient)) return greyedOn(WSQcolor(looks.backColor, palette));
  QGradientStops stops = gradient.stops();
  // Each stop is greyed against its own colour, and the painter blends between the greyed stops.
  for (QGradientStop& stop : stops) stop.second = greyedOn(stop.second);
  gradient.setStops(stops);
  return gradient;
}

void WSQpaintBevel(QPainter& painter, const QRect& rect, int thickness, const QColor& light, const QColor& dark,
                   bool sunken) {
  const QColor topLeft = sunken ? dark : light;
  const QColor bottomRight = sunken ? light : dark;
  // Ring i is inset by i. Top and left go first, so bottom and right paint over the shared
  // corners. The loop stops once a ring has no width or height.
  for (int i = 0; i < thickness; ++i) {
    const QRect r = rect.adjusted(i, i, -i, -i);
    if (r.width() <= 0 || r.height() <= 0) break;
    painter.fillRect(r.left(), r.top(), r.width(), 1, topLeft);
    painter.fillRect(r.left(), r.top(), 1, r.height(), topLeft);
    painter.fillRect(r.left(), r.bottom(), r.width(), 1, bottomRight);
    painter.fillRect(r.right(), r.top(), 1, r.height(), bottomRight);
  }
}

QRect WSQpaintFrame(QPainter& painter, const QRect& rect, const WSCbase::Looks& looks, const QPalette& palette) {
  const int t = looks.shadowThickness;
  // A shadowType of 0 or below, or zero thickness, draws nothing and returns rect whole.
  if (looks.shadowType <= 0 || t == 0) return rect;
  const QColor light = WSQcolor(looks.topShadowColor, palette);
  const QColor dark = WSQcolor(looks.bottomShadowColor, palette);
  switch (looks.shadowType) {
    case 1: WSQpaintBevel(painter, rect, t, light, dark, true); break;
    case 2: WSQpaintBevel(painter, rect, t, light, dark, false); break;
    default: {  // etched: a sunken line inside a raised one
      // Each half is at least one pixel. A thickness of 4 gives a 2-pixel sunken ring outside and
      // a 2-pixel raised ring inset by 2.
      const int half = std::max(1, t / 2);
      WSQpaintBevel(painter, rect, half, light, dark, true);
      WSQpaintBevel(painter, rect.adjusted(half, half, -half, -half), half, light, dark, false);
      break;
    }
  }
  return rect.adjusted(t, t, -t, -t);
}

Qt::Alignment WSQalignment(unsigned char alignmentH) {
  switch (alignmentH) {
    case 0: return Qt::AlignLeft;
    case 1: return Qt::AlignRight;
    default: return Qt::AlignHCenter;
  }
}

void WSQsetFieldPalette(QWidget* widget, const WSCbase::Looks& looks, const std::string& fieldColor) {
  // The colours the widget would have without its own: its window's.
  QPalette palette = widget->parentWidget() ? widget->parentWidget()->palette() : QApplication::palette(widget);
  const QColor back = WSQcolor(looks.backColor, palette);
  const QColor field = WSQcolor(fieldColor, palette);
  const QColor light = WSQcolor(looks.topShadowColor, palette);
  const QColor dark = WSQcolor(looks.bottomShadowColor, palette);
  palette.setColor(QPalette::Base, field);
  palette.setColor(QPalette::Window, back);
  palette.setColor(QPalette::Button, back);
  palette.setColor(QPalette::Light, light);
  palette.setColor(QPalette::Dark, dark);
  // Texts are adjusted per group. HighlightedText is checked against the inherited Highlight,
  // which this function never changes.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(g, QPalette::Text, WSQreadable(palette.color(g, QPalette::Text), {field}));
    palette.setColor(g, QPalette::WindowText, WSQreadable(palette.color(g, QPalette::WindowText), {back}));
    palette.setColor(g, QPalette::ButtonText, WSQreadable(palette.color(g, QPalette::ButtonText), {back}));
    palette.setColor(g, QPalette::HighlightedText,
                     WSQreadable(palette.color(g, QPalette::HighlightedText), {palette.color(g, QPalette::Highlight)}));
  }
  widget->setPalette(palette);
}

QString WSQtext(const char* sjis, bool breaks) {
  if (!sjis || !*sjis) return QString();
  QString text = sjis::decode(sjis, std::strlen(sjis));
  if (breaks) text.replace(QLatin1String("\\n"), QLatin1String("\n"));
  return text;
}
