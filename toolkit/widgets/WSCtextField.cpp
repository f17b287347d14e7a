#include "WSCtextField.h"

#include <QApplication>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>

#include "fonts_qt.h"
#include "looks_qt.h"
#include "sjiscodec.h"
#include "textmodel.h"

// The Qt view of a text field. It refuses characters Shift_JIS cannot hold
// and catches up with the field's text before it handles any event.
class TextFieldView : public QPlainTextEdit {
 public:
  TextFieldView(WSCtextField* field, QWidget* parent) : QPlainTextEdit(parent), field_(field) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setUndoRedoEnabled(true);
  }

  bool syncing = false;  // the view is being brought up to date, or edited by the field

 private:
  // Input that reads or changes the view's text, which must be current first.
  static bool actsOnText(QEvent::Type type) {
    switch (type) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:
      case QEvent::InputMethod:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::DragEnter:
      case QEvent::Drop:
      case QEvent::ContextMenu:
      case QEvent::FocusIn:
        return true;
      default:
        return false;
    }
  }

 public:

 protected:
  bool event(QEvent* e) override {
    if (actsOnText(e->type())) field_->syncView();
    return QPlainTextEdit::event(e);
  }

  bool viewportEvent(QEvent* e) override {
    if (actsOnText(e->type())) field_->syncView();
    return QPlainTextEdit::viewportEvent(e);
  }

  void keyPressEvent(QKeyEvent* e) override {
    const QString text = e->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !isReadOnly()) {
      bool removed = false;
      sjis::removeUnencodable(text, &removed);
      if (removed) {
        QApplication::beep();
        return;
      }
    }
    QPlainTextEdit::keyPressEvent(e);
  }

  void inputMethodEvent(QInputMethodEvent* e) override {
    bool removed = false;
    const QString commit = sjis::removeUnencodable(e->commitString(), &removed);
    if (removed) {
      QApplication::beep();
      QInputMethodEvent filtered(e->preeditString(), e->attributes());
      filtered.setCommitString(commit, e->replacementStart(), e->replacementLength());
      QPlainTextEdit::inputMethodEvent(&filtered);
      return;
    }
    QPlainTextEdit::inputMethodEvent(e);
  }

  void insertFromMimeData(const QMimeData* source) override {
    if (!source->hasText()) return;
    bool removed = false;
    const QString text = sjis::removeUnencodable(source->text(), &removed);
    if (removed) QApplication::beep();
    if (!text.isEmpty()) textCursor().insertText(text);
  }

 private:
  WSCtextField* field_;
};

namespace {

// The characters [from, to) of the document, with paragraph breaks as LF.
QString documentText(QTextDocument* doc, int from, int to) {
  QTextCursor cursor(doc);
  const int last = std::max(0, doc->characterCount() - 1);
  cursor.setPosition(std::min(from, last));
  cursor.setPosition(std::min(to, last), QTextCursor::KeepAnchor);
  QString text = cursor.selectedText();
  for (QChar& c : text)
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
  return text;
}

}  // namespace

WSCtextField::WSCtextField(WSCbase* parent, const char* name)
    : WSCbase(parent, name), model_(std::make_unique<TextModel>()) {
  looks_.width = 200;
  looks_.height = 100;
  looks_.backColor = "DEF13";
  looks_.shadowType = 1;
  view_ = new TextFieldView(this, WSQwidget(parent));
  view_->setFont(WSQfont(looks_.font));
  QObject::connect(view_->document(), &QTextDocument::contentsChange, view_,
                   [this](int position, int removed, int added) {
                     if (!view_->syncing) viewEdited(position, removed, added);
                   });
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
                   syncView();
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
  const char* p = value.getString();
  const size_t n = value.getLength();
  if (model_->equals(p, n)) return;
  model_->assign(value.sharedText());
  append_only_ = false;
  textChanged();
}

long WSCtextField::addString(const char* text, long) {
  if (!text || !*text) return 0;
  if (!view_stale_) {
    // The view shows everything so far: it need only take the new end.
    append_only_ = true;
    synced_size_ = model_->size();
  }
  model_->append(text, std::strlen(text));
  textChanged();
  return 1;
}

void WSCtextField::textChanged() {
  view_stale_ = true;
  if (!sync_posted_) {
    sync_posted_ = true;
    QTimer::singleShot(0, view_, [this] { syncView(); });
  }
  execProcedure(WSEV_VALUE_CH);
}

void WSCtextField::redrawLines() {
  QTextDocument* doc = view_->document();
  const std::string& bytes = model_->text();
  view_->syncing = true;
  for (size_t line : redraw_lines_) {
    if (line >= model_->lineCount()) continue;
    const size_t start = model_->lineStart(line);
    QTextCursor cursor(doc->findBlockByNumber(static_cast<int>(line)));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(sjis::decode(bytes.data() + start, model_->lineEnd(line) - start));
  }
  view_->syncing = false;
  redraw_lines_.clear();
}

void WSCtextField::syncView() {
  // Never from inside a change of the view: the posted sync comes later.
  if (view_->syncing || editing_) return;
  sync_posted_ = false;
  if (!view_stale_) {
    if (!redraw_lines_.empty()) redrawLines();
    return;
  }
  redraw_lines_.clear();
  view_stale_ = false;
  view_->syncing = true;
  QTextDocument* doc = view_->document();
  const std::string& bytes = model_->text();
  if (append_only_ && synced_size_ > 0) {
    // Redo the view from the start of the line the old text ended in.
    const size_t line = model_->lineOf(synced_size_);
    const size_t from = model_->lineStart(line);
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc->findBlockByNumber(static_cast<int>(line)));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.insertText(sjis::decode(bytes.data() + from, bytes.size() - from));
    doc->setUndoRedoEnabled(true);
  } else {
    const int hbar = static_cast<int>(hbar_value_);
    // Let go of the old view text before the new one is built: a large
    // document is then never held twice.
    doc->clear();
    view_->setPlainText(sjis::decode(bytes.data(), bytes.size()));
    view_->horizontalScrollBar()->setValue(hbar);
  }
  append_only_ = false;
  view_->syncing = false;
}

void WSCtextField::viewEdited(int position, int removed, int added) {
  editing_ = true;
  const bool changed = applyEdit(position, removed, added);
  editing_ = false;
  if (changed) execProcedure(WSEV_VALUE_CH);
}

bool WSCtextField::applyEdit(int position, int removed, int added) {
  QTextDocument* doc = view_->document();
  const std::string& bytes = model_->text();
  const QTextBlock block = doc->findBlock(position);
  if (!block.isValid() || static_cast<size_t>(block.blockNumber()) >= model_->lineCount()) return false;
  const size_t line = static_cast<size_t>(block.blockNumber());
  const size_t lineStart = model_->lineStart(line);
  size_t from = lineStart + sjis::advance(bytes.data() + lineStart, model_->lineEnd(line) - lineStart,
                                          static_cast<size_t>(position - block.position()));
  size_t to = from + sjis::advance(bytes.data() + from, bytes.size() - from, static_cast<size_t>(removed));
  const QString now = documentText(doc, position, position + added);
  const QString before = sjis::decode(bytes.data() + from, to - from);

  // Keep the exact bytes of characters the edit did not change.
  const sjis::Change change = sjis::changedPart(bytes.data() + from, to - from, before, now);
  if (change.from == change.to && change.inserted.isEmpty()) return false;  // formatting only
  to = from + change.to;
  from += change.from;
  const QStringView inserted = change.inserted;

  std::string encoded;
  if (!sjis::encode(inserted, encoded)) {
    // Refused at input, so this is rare: keep what can be held and show
    // the text as it really is.
    sjis::encode(sjis::removeUnencodable(inserted), encoded);
    view_stale_ = true;
    append_only_ = false;
    QTimer::singleShot(0, view_, [this] { syncView(); });
  }
  model_->splice(from, to - from, encoded.data(), encoded.size());
  // Bytes typed next to a byte that formed no character may join it into
  // one: show such lines as their bytes now read.
  const std::string& now_bytes = model_->text();
  const size_t last = model_->lineOf(from + encoded.size());
  for (size_t line = model_->lineOf(from); line <= last; ++line) {
    const size_t start = model_->lineStart(line);
    const QString shown = doc->findBlockByNumber(static_cast<int>(line)).text();
    if (shown != sjis::decode(now_bytes.data() + start, model_->lineEnd(line) - start)) redraw_lines_.push_back(line);
  }
  if (!redraw_lines_.empty()) QTimer::singleShot(0, view_, [this] { syncView(); });
  return true;
}
