// Qt side of the drawn label, shared by the classes derived from it.
#pragma once
#include <QPixmap>
#include <QWidget>

#include "WSCvlabel.h"

class WSQlabelWidget : public QWidget {
 public:
  WSQlabelWidget(WSCvlabel* owner, QWidget* parent);

  void setPixmap(const QPixmap& pixmap);
  const QPixmap& pixmap() const { return pixmap_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

  const WSCbase::Looks& looks() const { return owner_->looks(); }
  // Background and frame; returns the area inside the frame and margins.
  QRect paintBase(QPainter& painter, bool drawFrame = true);
  // Image and text in that area, shifted by offset (a pressed button).
  void paintContent(QPainter& painter, const QRect& area, const QPoint& offset = QPoint());
  // The text as it is drawn: Shift_JIS decoded, "\n" as line breaks.
  QString text() const;
  int horizontalAlignment() const;
  bool engraved() const;

  WSCvlabel* owner_;

 private:
  QPixmap pixmap_;
};
