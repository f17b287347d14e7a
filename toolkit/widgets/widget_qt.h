// Qt side of every object: the QWidget behind it.
#pragma once
#include <QWidget>
#include <memory>

#include "WSCbase.h"

// An object's widget: shown, placed, redrawn and enabled as the object says.
// A top-level window reports the sizes the user gives it back to its object.
class WSQnative : public WSCnative {
 public:
  // Takes the widget (hidden from now on until the object is shown).
  WSQnative(WSCbase* owner, QWidget* widget);
  ~WSQnative() override;
  WSQnative(const WSQnative&) = delete;
  WSQnative& operator=(const WSQnative&) = delete;

  QWidget* widget() const { return widget_; }

  void show(bool visible) override;
  void place(int x, int y, int width, int height) override;
  void redraw() override;
  void enable(bool enabled) override;

 private:
  QWidget* widget_;
};

// Wraps a widget for WSCbase::setNativeWidget; null for a null widget.
std::unique_ptr<WSCnative> WSQadopt(WSCbase* owner, QWidget* widget);

// The widget of an object, or null: a QWidget, or the class's own widget type
// W where the class made one of that type. The one place that reads an
// object's widget.
template <class W = QWidget>
W* WSQwidget(const WSCbase* object) {
  const auto* native = object ? static_cast<const WSQnative*>(object->native()) : nullptr;
  return native ? static_cast<W*>(native->widget()) : nullptr;
}
