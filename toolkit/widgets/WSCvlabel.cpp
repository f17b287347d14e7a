/*
 * Paints a label in two stages. paintBase fills the background, draws the frame and returns the
 * area left inside the margins. paintContent then draws the image and text there. Subclasses reuse
 * both stages with a frame and offset of their own. The owner WSCvlabel keeps the text, alignment
 * and emboss flag that the widget reads. Changing a property goes through contentChanged or
 * looksChanged, and the two-argument constructor is the only one that creates a WSQlabelWidget.
 */
#include "WSCvlabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "fonts_qt.h"
#include "images_qt.h"
#include "looks_qt.h"
#include "vlabel_qt.h"

WSQlabelWidget::WSQlabelWidget(WSCvlabel* owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

void WSQlabelWidget::setPixmap(const QPixmap& pixmap) {
  pixmap_ = pixmap;
  update();
}

void WSQlabelWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintContent(painter, paintBase(painter));
}

// The result is inside the frame only when drawFrame is set, then inside all four margins.
QRect WSQlabelWidget::paintBase(QPainter& painter, bool drawFrame) {
  const WSCbase::Looks& l = looks();
  WSQpaintBackground(painter, rect(), l, palette());
  QRect inside = drawFrame ? WSQpaintFrame(painter, rect(), l, palette()) : rect();
  return inside.adjusted(l.marginLeft, l.marginTop, -l.marginRight, -l.marginBottom);
}

QString WSQlabelWidget::text() const { return WSQtext(owner_->label_->c_str()); }

int WSQlabelWidget::horizontalAlignment() const { return WSQalignment(owner_->alignmentH_); }

bool WSQlabelWidget::engraved() const { return owner_->emboss_ || !isEnabled(); }

void WSQlabelWidget::paintContent(QPainter& painter, const QRect& area, const QPoint& offset) {
  // Margins wider than the widget leave nothing to draw.
  if (area.width() <= 0 || area.height() <= 0) return;
  const WSCbase::Looks& l = looks();
  const QString label = text();
  const int align = horizontalAlignment();
  // The offset moves the content, but the clip stays on the unshifted area, so a pressed button's
  // content is cut at that edge.
  QRect r = area.translated(offset);
  painter.save();
  painter.setClipRect(area);

  if (!pixmap_.isNull()) {
    QPixmap image = pixmap_;
    if (!isEnabled()) {
      QStyleOption option;
      option.initFrom(this);
      image = style()->generatedIconPixmap(QIcon::Disabled, pixmap_, &option);
    }
    // Divided by the device pixel ratio, so a high-density image is placed by its logical size.
    const QSize size = image.size() / image.devicePixelRatio();
    int x = r.left();
    // Only an image without text follows the alignment; for example, a centred 20-pixel image in a
    // 100-pixel area starts 40 pixels in.
    if (label.isEmpty()) {
      if (align == Qt::AlignHCenter) x = r.left() + (r.width() - size.width()) / 2;
      else if (align == Qt::AlignRight) x = r.right() + 1 - size.width();
    }
    painter.drawPixmap(x, r.top() + (r.height() - size.height()) / 2, image);
    // The text starts four pixels past the image.
    r.setLeft(x + size.width() + 4);
  }

  if (!label.isEmpty()) {
    painter.setFont(WSQfont(l.font));
    const int flags = align | Qt::AlignVCenter;
    // The text's colour keeps its contrast against the background behind it.
    const QRect box = painter.boundingRect(r, flags, label).intersected(rect());
    const QColor backs[] = {WSQbackgroundAt(rect(), box.topLeft(), l, palette()),
                            WSQbackgroundAt(rect(), box.bottomRight(), l, palette())};
    auto readable = [&](const QColor& c) { return WSQreadable(c, {backs[0], backs[1]}); };
    if (engraved()) {
      // Engraved: a light copy one pixel down and right under the dark text,
      // both drawn crisp so that the dark one keeps its full colour. Greyed
      // (no input taken), the text is plainly fainter than a live one.
      QFont crisp = painter.font();
      crisp.setStyleStrategy(QFont::NoAntialias);
      painter.setFont(crisp);
      painter.setPen(WSQcolor(l.topShadowColor, palette()));
      // The light copy is drawn first, so the dark text lands on top of it.
      painter.drawText(r.translated(1, 1), flags, label);
      if (isEnabled())
        painter.setPen(readable(WSQcolor(l.bottomShadowColor, palette())));
      else
        painter.setPen(QPen(WSQgreyedInk(rect(), l, palette()), 1));
    } else {
      painter.setPen(readable(palette().color(QPalette::WindowText)));
    }
    painter.drawText(r, flags, label);
  }
  painter.restore();
}

WSCvlabel::WSCvlabel(WSCbase* parent, const char* name) : WSCvlabel(parent, name, NoWidget{}) {
  setNativeWidget(new WSQlabelWidget(this, WSQwidget(parent)));
}

WSCvlabel::WSCvlabel(WSCbase* parent, const char* name, NoWidget)
    : WSCbase(parent, name), label_(WSCvariant().sharedText()) {
  defineLabelProperties();
}

void WSCvlabel::defineLabelProperties() {
  property("labelString", label_, &WSCvlabel::contentChanged);
  property("labelPixmap", pixmapPath_, [this] {
    // The image is loaded first so that the repaint contentChanged causes shows the new image.
    loadPixmap();
    contentChanged();
  });
  property("alignmentH", alignmentH_, &WSCvlabel::looksChanged);
  flagProperty("emboss", emboss_, &WSCvlabel::looksChanged);
  property("maxLength", maxLength_);
}

void WSCvlabel::loadPixmap() {
  // An empty path clears the image; nothing happens while no WSQlabelWidget exists.
  if (auto* widget = WSQwidget<WSQlabelWidget>(this)) widget->setPixmap(pixmapPath_.empty() ? QPixmap() : WSQloadImage(pixmapPath_.c_str()));
}

void WSCvlabel::contentChanged() { looksChanged(); }
