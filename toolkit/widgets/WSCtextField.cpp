#include "WSCtextField.h"

#include <QFrame>
#include <QScrollBar>
#include <cstdint>
#include <cstring>

#include "fonts_qt.h"
#include "looks_qt.h"
#include "textmodel.h"
#include "textview_qt.h"

struct WSCtextField::Kept {
  std::unique_ptr<TextModel> model;
  WSQtextView::State view;
};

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

  property("labelString", &WSCtextField::text, &WSCtextField::setText);
  property("workBackColor", work_back_color_, &WSCtextField::looksChanged);
  flagProperty("enableInput", enable_input_, [this] { view_->setReadOnly(!enable_input_); });
  // An offset the text cannot show is not kept for a later text.
  property("hbarValue", hbar_value_, [this] {
    view_->horizontalScrollBar()->setValue(static_cast<int>(hbar_value_));
    hbar_value_ = static_cast<unsigned long>(view_->horizontalScrollBar()->value());
  });
  looksChanged();
}

WSCtextField::~WSCtextField() = default;

std::shared_ptr<const std::string> WSCtextField::text() const { return model_->bytes(); }

void WSCtextField::looksChanged() {
  WSQsetFieldPalette(view_, looks_, work_back_color_);
  view_->setFont(WSQfont(looks_.font));
  view_->update();
}

void WSCtextField::leastUsableSize(int* width, int* height) const {
  *width = 0;
  *height = view_->heightForRows(3);
}

void WSCtextField::sensitivityChanged() { view_->setEnabled(getSensitive()); }

// Runs only for a text other than the field's (the property helper compares).
// The model takes the buffer: the first edit after the set writes it in
// place once the set's variant is gone. Sideways the view stays where it
// showed the old text.
void WSCtextField::setText(std::shared_ptr<std::string> bytes) {
  model_->assign(std::move(bytes));
  view_->textReset();
  execProcedure(WSEV_VALUE_CH);
}

void WSCtextField::reserveString(unsigned long long bytes) {
  if (bytes > model_->size() && bytes <= SIZE_MAX) model_->reserve(static_cast<size_t>(bytes));
}

long WSCtextField::addString(const char* text, long) {
  if (!text || !*text) return 0;
  const size_t old = model_->size();
  model_->append(text, std::strlen(text));
  view_->textAppended(old);
  execProcedure(WSEV_VALUE_CH);
  return 1;
}

void WSCtextField::clearKeeping() {
  auto kept = std::make_unique<Kept>();
  auto empty = std::make_unique<TextModel>();
  dropKept();
  const bool held = model_->size() > 0;
  kept->model = std::move(model_);
  model_ = std::move(empty);
  kept->view = view_->switchModel(model_.get());
  kept_ = std::move(kept);
  if (held) execProcedure(WSEV_VALUE_CH);
}

void WSCtextField::restoreKept() {
  if (!kept_) return;
  const std::unique_ptr<Kept> kept = std::move(kept_);
  const bool differs = kept->model->text() != model_->text();
  model_ = std::move(kept->model);  // the text since goes here, unless someone holds it
  view_->restoreModel(model_.get(), std::move(kept->view));
  if (differs) execProcedure(WSEV_VALUE_CH);
}

void WSCtextField::dropKept() { kept_.reset(); }
