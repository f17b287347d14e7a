#include "WSCvifield.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QValidator>

#include "fonts_qt.h"
#include "looks_qt.h"
#include "oneline_qt.h"
#include "refusal_qt.h"
#include "sjiscodec_qt.h"
#include "vlabel_qt.h"

namespace {

// The one-line rule (oneline_qt.h) for bytes the program sets: Shift_JIS
// never has a byte below 0x40 inside a character, so the control bytes are
// the characters themselves, and NEL, U+2028 and U+2029 have no code.
std::string oneLineBytes(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b == '\n' || b == '\r' || b == '\v' || b == '\f') break;
    if (b == '\t')
      out += ' ';
    else if (b >= 0x20 && b != 0x7F)
      out += ch;
  }
  return out;
}

// Keeps the field to one line, and refuses an edit that would put in a
// character the field cannot hold: the text stays as it was and the user is
// told which characters, at the caret.
class RefusingValidator : public QValidator {
 public:
  // before: the text as last accepted.
  RefusingValidator(QLineEdit* edit, const QString* before) : QValidator(edit), edit_(edit), before_(before) {}
  State validate(QString& input, int& pos) const override {
    WSQkeepOneLine(input, pos);
    const QString refused = sjis::refusedIn(sjis::insertedPart(*before_, input));
    if (refused.isEmpty()) return Acceptable;
    const QRect caret = edit_->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    WSQrefuseInput(edit_, edit_->mapToGlobal(caret.bottomLeft()), refused);
    return Invalid;
  }

 private:
  QLineEdit* edit_;
  const QString* before_;
};

}  // namespace

class WSQifieldWidget : public WSQlabelWidget {
 public:
  WSQifieldWidget(WSCvifield* owner, QWidget* parent) : WSQlabelWidget(owner, parent), field_(owner) {
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setValidator(new RefusingValidator(edit_, &shown_));
    WSQpasteOneLine(edit_);
    edit_->setMaxLength(WSCvifield::kDefaultMaxLength);
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);
    QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this] {
      if (!setting_) field_->edited();
    });
    QObject::connect(edit_, &QLineEdit::returnPressed, edit_, [this] { field_->execProcedure(WSEV_ACTIVATE); });
  }

  // Shows text the program set; no value change from it.
  void showText(const QString& text) {
    setting_ = true;
    edit_->setText(text);
    edit_->setCursorPosition(0);
    setting_ = false;
    shown_ = edit_->text();
  }

  void place() {
    const WSCbase::Looks& l = looks();
    const int t = l.shadowType > 0 ? l.shadowThickness : 0;
    edit_->setGeometry(rect().adjusted(t, t, -t, -t));
  }

  QLineEdit* edit_;
  QString shown_;  // the text that the bytes stand for
  bool setting_ = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintBase(painter);
  }
  void resizeEvent(QResizeEvent*) override { place(); }

 private:
  WSCvifield* field_;
};

namespace {
WSQifieldWidget* widgetOf(const WSCvifield* field) { return WSQwidget<WSQifieldWidget>(field); }
}  // namespace

WSCvifield::WSCvifield(WSCbase* parent, const char* name) : WSCvlabel(parent, name, NoWidget{}) {
  looks_.shadowType = 1;
  alignmentH_ = 0;
  maxLength_ = kDefaultMaxLength;
  property("labelString", &WSCvifield::text, &WSCvifield::setText);
  property("maxLength", &WSCvifield::maxLength, &WSCvifield::setMaxLength);
  setNativeWidget(new WSQifieldWidget(this, WSQwidget(parent)));
  looksChanged();
}

void WSCvifield::setText(std::shared_ptr<const std::string> bytes) {
  if (std::string line = oneLineBytes(*bytes); line != *bytes) bytes = std::make_shared<std::string>(std::move(line));
  // A text longer than the field may hold is cut at a character boundary.
  if (sjis::charCount(bytes->data(), bytes->size()) > maxLength_)
    bytes = std::make_shared<std::string>(
        bytes->substr(0, sjis::advance(bytes->data(), bytes->size(), maxLength_)));
  if (*bytes == *label_) return;
  label_ = std::move(bytes);
  if (WSQifieldWidget* w = widgetOf(this)) w->showText(sjis::decode(label_->data(), label_->size()));
  execProcedure(WSEV_VALUE_CH);
}

void WSCvifield::setMaxLength(unsigned short length) {
  if (length == 0 || length > kMaxMaxLength) length = kMaxMaxLength;
  maxLength_ = length;
  // A shorter limit cuts the text; the field reports that as a change.
  if (WSQifieldWidget* w = widgetOf(this)) w->edit_->setMaxLength(length);
}

void WSCvifield::edited() {
  WSQifieldWidget* w = widgetOf(this);
  if (!w) return;
  const QString now = w->edit_->text();
  const QString& before = w->shown_;
  // Re-encode only what changed, so untouched characters keep their bytes.
  const std::string& old = *label_;
  std::string bytes;
  if (!sjis::encodeKeeping(old.data(), old.size(), before, now, &bytes)) {
    // Cannot happen past the validator; never let such text in.
    QApplication::beep();
    w->showText(before);
    return;
  }
  w->shown_ = now;
  if (bytes == old) return;
  label_ = std::make_shared<std::string>(std::move(bytes));
  execProcedure(WSEV_VALUE_CH);
}

void WSCvifield::leastUsableSize(int* width, int* height) const {
  const QFontMetrics metrics(WSQfont(looks_.font));
  const int frame = looks_.shadowType > 0 ? looks_.shadowThickness : 0;
  // A line edit keeps 2 pixels each side of its text, and one for the caret.
  *width = metrics.horizontalAdvance(QString(10, QChar(0x3042))) + 2 * frame + looks_.marginLeft +
           looks_.marginRight + 2 * 2 + 1;
  *height = 0;
}

void WSCvifield::looksChanged() {
  WSQifieldWidget* w = widgetOf(this);
  if (!w) return;
  WSQsetFieldPalette(w->edit_, looks_, looks_.backColor);
  w->edit_->setFont(WSQfont(looks_.font));
  w->edit_->setTextMargins(looks_.marginLeft, 0, looks_.marginRight, 0);
  w->edit_->setAlignment(WSQalignment(alignmentH_) | Qt::AlignVCenter);
  w->place();
  w->update();
}
