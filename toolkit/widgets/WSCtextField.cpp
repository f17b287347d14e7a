#include "WSCtextField.h"

#include <QFrame>
#include <QScrollBar>
#include <cstring>

#include "fonts_qt.h"
#include "looks_qt.h"
#include "textmodel.h"
#include "textview_qt.h"

WSCtextField::WSCtextField(WSCbase* parent, const char* name)
    : WSCbase(parent, name), model_(std::make_unique<TextModel>()) {
  looks_.width = 200;
  looks_.height = 100;
  looks_.backColor = "DEF13";
  looks_.shadowType = 1;
  view_ = new WSQtextView(model_.get(), WSQwidget(parent));
  view_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  view_->onEdited = [this] { execProcedure(WSEV_VALUE_CH); };
  QObject::connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, view_,
                   [this](int value) { hbar_value_ = static_cast<unsigned long>(value); });
  setNativeWidget(view_);

  defineProperty("labelString", PT_TEXT, [this](const WSCvariant& v) { setText(v); },
                 [this] { return WSCvariant(model_->bytes()); });
  defineProperty("workBackColor", PT_TEXT,
                 [this](const WSCvariant& v) {
                   work_back_color_ = v.getString();
                   looksChanged();
                 },
                 [this] { return WSCvariant(work_back_color_); });
  defineProperty("enableInput", PT_UCHAR,
                 [this](const WSCvariant& v) {
                   enable_input_ = v.getLong() ? 1 : 0;
                   view_->setReadOnly(!enable_input_);
                 },
                 [this] { return WSCvariant(static_cast<long>(enable_input_)); });
  defineProperty("hbarValue", PT_ULONG,
                 [this](const WSCvariant& v) {
                   hbar_value_ = static_cast<unsigned long>(v.getLong());
                   view_->horizontalScrollBar()->setValue(static_cast<int>(hbar_value_));
                 },
                 [this] { return WSCvariant(hbar_value_); });
  looksChanged();
}

WSCtextField::~WSCtextField() = default;

void WSCtextField::looksChanged() {
  QPalette palette = view_->palette();
  const QColor back = WSQcolor(looks_.backColor);
  palette.setColor(QPalette::Base, WSQcolor(work_back_color_));
  palette.setColor(QPalette::Window, back);
  palette.setColor(QPalette::Button, back);
  palette.setColor(QPalette::Light, WSQcolor(looks_.topShadowColor));
  palette.setColor(QPalette::Dark, WSQcolor(looks_.bottomShadowColor));
  view_->setPalette(palette);
  view_->setFont(WSQfont(looks_.font));
  view_->update();
}

void WSCtextField::sensitivityChanged() { view_->setEnabled(getSensitive()); }

void WSCtextField::setText(const WSCvariant& value) {
  if (model_->equals(value.getString(), value.getLength())) return;
  const unsigned long hbar = hbar_value_;
  model_->assign(value.sharedText());
  view_->textReset();
  view_->horizontalScrollBar()->setValue(static_cast<int>(hbar));
  execProcedure(WSEV_VALUE_CH);
}

long WSCtextField::addString(const char* text, long) {
  if (!text || !*text) return 0;
  const size_t old = model_->size();
  model_->append(text, std::strlen(text));
  view_->textAppended(old);
  execProcedure(WSEV_VALUE_CH);
  return 1;
}
