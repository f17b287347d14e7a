#include "looks_qt.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPalette>
#include <cstdlib>
#include <cstring>

#include "sjiscodec_qt.h"

QColor WSQcolor(const std::string& spec) {
  if (spec.size() == 7 && spec[0] == '#') {
    QColor c(QString::fromLatin1(spec.c_str()));
    if (c.isValid()) return c;
  }
  if (spec.compare(0, 3, "DEF") == 0) {
    const QPalette palette = QApplication::palette();
    switch (std::atoi(spec.c_str() + 3)) {
      case 0: return palette.color(QPalette::WindowText);
      case 11: return palette.color(QPalette::Base);
      case 12: return palette.color(QPalette::Text);
      case 14: return palette.color(QPalette::Highlight);
      case 15: return palette.color(QPalette::Light);
      case 16: return palette.color(QPalette::Dark);
      case 17: return palette.color(QPalette::Shadow);
      default: return palette.color(QPalette::Button);
    }
  }
  QColor named(QString::fromLatin1(spec.c_str()));
  return named.isValid() ? named : QApplication::palette().color(QPalette::Button);
}

void WSQpaintBackground(QPainter& painter, const QRect& rect, const WSCbase::Looks& looks) {
  const QColor back = WSQcolor(looks.backColor);
  if (looks.gradation != 1 && looks.gradation != 5) {
    painter.fillRect(rect, back);
    return;
  }
  QLinearGradient gradient(rect.topLeft(), looks.gradation == 1 ? rect.bottomRight() : rect.bottomLeft());
  gradient.setColorAt(0.0, WSQcolor(looks.topShadowColor));
  gradient.setColorAt(0.5, back);
  gradient.setColorAt(1.0, WSQcolor(looks.bottomShadowColor));
  painter.fillRect(rect, gradient);
}

void WSQpaintBevel(QPainter& painter, const QRect& rect, int thickness, const QColor& light, const QColor& dark,
                   bool sunken) {
  const QColor topLeft = sunken ? dark : light;
  const QColor bottomRight = sunken ? light : dark;
  for (int i = 0; i < thickness; ++i) {
    const QRect r = rect.adjusted(i, i, -i, -i);
    if (r.width() <= 0 || r.height() <= 0) break;
    painter.fillRect(r.left(), r.top(), r.width(), 1, topLeft);
    painter.fillRect(r.left(), r.top(), 1, r.height(), topLeft);
    painter.fillRect(r.left(), r.bottom(), r.width(), 1, bottomRight);
    painter.fillRect(r.right(), r.top(), 1, r.height(), bottomRight);
  }
}

QRect WSQpaintFrame(QPainter& painter, const QRect& rect, const WSCbase::Looks& looks) {
  const int t = looks.shadowThickness;
  if (looks.shadowType <= 0 || t == 0) return rect;
  const QColor light = WSQcolor(looks.topShadowColor);
  const QColor dark = WSQcolor(looks.bottomShadowColor);
  switch (looks.shadowType) {
    case 1: WSQpaintBevel(painter, rect, t, light, dark, true); break;
    case 2: WSQpaintBevel(painter, rect, t, light, dark, false); break;
    default: {  // etched: a sunken line inside a raised one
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
  QPalette palette = widget->palette();
  const QColor back = WSQcolor(looks.backColor);
  palette.setColor(QPalette::Base, WSQcolor(fieldColor));
  palette.setColor(QPalette::Window, back);
  palette.setColor(QPalette::Button, back);
  palette.setColor(QPalette::Light, WSQcolor(looks.topShadowColor));
  palette.setColor(QPalette::Dark, WSQcolor(looks.bottomShadowColor));
  widget->setPalette(palette);
}

QString WSQtext(const char* sjis, bool breaks) {
  if (!sjis || !*sjis) return QString();
  QString text = sjis::decode(sjis, std::strlen(sjis));
  if (breaks) text.replace(QLatin1String("\\n"), QLatin1String("\n"));
  return text;
}
