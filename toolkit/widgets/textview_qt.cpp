/*
 * Shows a TextModel's Shift_JIS bytes in a scrolling Qt widget and edits them. Every position is a
 * byte offset into the model's text, and characters are decoded on the fly while walk steps
 * through a row, with widths from a per-unit cache. Rows are the model's lines, or, when wrap_ is
 * on (it follows read-only), the row starts that layoutRows keeps in rows_. Input from keys, input
 * methods, the clipboard and drops becomes bytes through bytesOfInput or bytesOfMime, and perform
 * applies it as splices to the model, records it in history_ and takes it back when memory runs
 * out. finishEdit and afterEdit then put the caret on a character start, scroll, repaint and call
 * onEdited; sideways_ and checkpoints_ keep the horizontal extent and the starting points in long
 * lines.
 */
#include "textview_qt.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFontMetricsF>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QStyleHints>
#include <QTimer>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "noroom_qt.h"
#include "refusal_qt.h"
#include "sjiscodec_qt.h"
#include "textmodel.h"

namespace {

// Pixels of margin around the text; hit-testing, painting and the caret rectangle all subtract or
// add it, so they agree on where a character is.
constexpr int kMargin = 4;                 // between the frame and the text
// startPoint uses checkpoints only for unwrapped rows longer than this many bytes; a shorter row
// is always walked from its own start.
constexpr size_t kLongLine = 4096;         // lines longer than this keep checkpoints
// paintRow starts and stops this many pixels outside the clip, so a character that straddles the
// clip's edge is still drawn whole.
constexpr qreal kPaintSlack = 64;          // pixels drawn beyond the visible columns
// inputMethodQuery shows the input method at most this many bytes on each side of the caret, and a
// selection only up to four times this many.
constexpr size_t kSurrounding = 1024;      // bytes around the caret an input method sees
// Marks "none": for drop_pos_ and preeditRow, and as the offset given to startPoint when the x
// alone picks the starting point.
constexpr size_t npos = size_t(-1);
// Clipboard and drag format that carries a selection's exact bytes, so bytes shown as
// placeholders, which refusedIn turns away as text, still go from view to view.
const char kBytesMime[] = "application/x-velquist-shift-jis";

// Points into the model's present buffer; a later change may copy or grow the string, so the
// pointer is only good until then.
const unsigned char* bytesAt(const TextModel* m, size_t offset) {
  return reinterpret_cast<const unsigned char*>(m->text().data()) + offset;
}

// Classes of characters for words: a word is a run of one class.
int charClass(char16_t c) {
  // Class 0 is blanks (space, tab, ideographic space), 1 is LF, 2 is letters, digits and
  // underscore, 3 hiragana, 4 katakana (half-width too, and the long vowel mark inside 0x30A0 to
  // 0x30FF), 5 kanji and 0x3005, 6 the rest; a Japanese phrase thus splits into words where the
  // script changes.
  if (c == ' ' || c == '\t' || c == 0x3000) return 0;
  if (c == '\n') return 1;
  if (c < 0x80) return (QChar::isLetterOrNumber(c) || c == '_') ? 2 : 6;
  if (c >= 0x3041 && c <= 0x309F) return 3;                                          // hiragana
  if ((c >= 0x30A0 && c <= 0x30FF) || (c >= 0xFF66 && c <= 0xFF9F)) return 4;        // katakana
  if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || c == 0x3005) return 5;
  // The full-width block 0xFF10 to 0xFF5A also holds punctuation; only its letters and digits join
  // class 2, so a full-width word and an ASCII word are one kind.
  if (c >= 0xFF10 && c <= 0xFF5A && QChar::isLetterOrNumber(c)) return 2;            // full-width
  return 6;
}

}  // namespace

// The viewport does not fill itself: paintEvent fills the clip with Base first. fontChanged runs
// here so the metrics, the advance cache and byte_width_ exist before the first paint or hit-test.
WSQtextView::WSQtextView(TextModel* model, QWidget* parent) : QAbstractScrollArea(parent), model_(model) {
  setAttribute(Qt::WA_InputMethodEnabled);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  fontChanged();
}

WSQtextView::~WSQtextView() = default;

// ---- rows and positions ------------------------------------------------------

size_t WSQtextView::rowCount() const { return wrap_ ? rows_.size() : model_->lineCount(); }

// With wrapping, rows_ holds the byte offset at which each row starts, ascending.
size_t WSQtextView::rowStart(size_t row) const { return wrap_ ? rows_[row] : model_->lineStart(row); }

// A wrapped row ends at the LF before the next row when that row begins a model line, else exactly
// where the next row begins. Line "abcdef\n" wrapped after "abc" gives rows_ {0, 3, 7}: rowEnd(0)
// is 3 and rowEnd(1) is 6, the LF.
size_t WSQtextView::rowEnd(size_t row) const {
  if (!wrap_) return model_->lineEnd(row);
  if (row + 1 >= rows_.size()) return model_->size();
  const size_t next = rows_[row + 1];
  return startsLine(next) ? next - 1 : next;
}

// upper_bound gives the first row starting past offset; the one before it holds offset, so an
// offset at a row start belongs to that row.
size_t WSQtextView::rowOf(size_t offset) const {
  if (!wrap_) return model_->lineOf(offset);
  auto it = std::upper_bound(rows_.begin(), rows_.end(), offset);
  return static_cast<size_t>(it - rows_.begin()) - 1;
}

// Tells a wrapped continuation row, whose start is inside a line, from a row that begins a new
// model line.
bool WSQtextView::startsLine(size_t offset) const { return model_->lineStart(model_->lineOf(offset)) == offset; }

// One UTF-16 unit for the character starting at offset, and its byte length in len; callers keep
// offset below the text's size.
char16_t WSQtextView::charAt(size_t offset, int* len) const {
  int bytes = 1;
  const char16_t c = sjis::decodeChar(bytesAt(model_, offset), model_->size() - offset, &bytes);
  if (len) *len = bytes;
  return c;
}

// A tab reaches the next multiple of tab_width_: at x 100 with width 80 it advances (1 + 1) * 80 -
// 100 = 60. Other units are measured once and kept in advances_, where -1 means not measured yet.
qreal WSQtextView::advance(char16_t c, qreal x) const {
  if (c == '\t') return (std::floor(x / tab_width_) + 1) * tab_width_ - x;
  if (sjis::isPlaceholder(c)) return 2 * byte_width_;  // drawn as a box with the byte's value
  qreal& a = advances_[c];
  if (a < 0) a = QFontMetricsF(font_).horizontalAdvance(QChar(c));
  return a;
}

// Visits the characters of [from, to) (from on a boundary) as visit(offset, bytes, unit, x,
// advance) until it returns false; returns the x reached.
template <class F>
qreal WSQtextView::walk(size_t from, size_t to, qreal x, F&& visit) const {
  // The decoder is given only the bytes left in the text, so a lead byte at the end decodes alone.
  // Because tabs depend on the running x, a walk started from a checkpoint lands on the right tab
  // stops only when the checkpoint's x is exact.
  const unsigned char* p = bytesAt(model_, 0);
  const size_t size = model_->size();
  while (from < to) {
    int len = 1;
    const char16_t c = sjis::decodeChar(p + from, size - from, &len);
    const qreal a = advance(c, x);
    if (!visit(from, len, c, x, a)) break;
    x += a;
    from += static_cast<size_t>(len);
  }
  return x;
}

// Returns a character start in the row at or before where a walk must begin, with its x. Wrapped
// rows and rows of at most kLongLine bytes begin at their start with x 0. Longer rows ask
// checkpoints_, which may call the lambda to walk on from a known point; it returns the first
// boundary at or past stop, or the row's end, with its x.
std::pair<size_t, qreal> WSQtextView::startPoint(size_t row, size_t offset, qreal x) const {
  const size_t start = rowStart(row);
  const size_t end = rowEnd(row);
  if (wrap_ || end - start <= kLongLine) return {start, 0};
  return checkpoints_.startPoint(row, start, end, offset, x, [&](size_t from, qreal fromX, size_t stop) {
    size_t reached = from;
    const qreal reachedX = walk(from, end, fromX, [&](size_t at, int len, char16_t, qreal, qreal) {
      if (at >= stop) return false;
      reached = at + static_cast<size_t>(len);
      return true;
    });
    return LineCheckpoints::Point(reached, reachedX);
  });
}

// Hands checkpoints_ the line holding offset and the offset within that line; it is called before
// the model changes, while line numbers still describe the old text.
void WSQtextView::forgetCheckpointsFrom(size_t offset) {
  if (checkpoints_.empty()) return;
  const size_t line = model_->lineOf(std::min(offset, model_->size()));
  checkpoints_.forgetFrom(line, offset - model_->lineStart(line));
}

// The x of offset within its row: from the row's start at 0, with no margin or scrolling added.
qreal WSQtextView::xOf(size_t offset) const {
  const size_t row = rowOf(offset);
  const auto [from, x] = startPoint(row, offset);
  return walk(from, offset, x, [](size_t, int, char16_t, qreal, qreal) { return true; });
}

// A character is picked once x lies left of its middle, else the row's end. With two characters 10
// pixels wide at x 0 and 10, x 14 fails at the first (0 + 5) and succeeds at the second (10 + 5 >
// 14), giving the second's offset.
size_t WSQtextView::offsetAt(size_t row, qreal x) const {
  const size_t end = rowEnd(row);
  const auto [from, x0] = startPoint(row, npos, x);
  size_t found = end;
  walk(from, end, x0, [&](size_t at, int, char16_t, qreal cx, qreal a) {
    if (cx + a / 2 > x) {
      found = at;
      return false;
    }
    return true;
  });
  return found;
}

size_t WSQtextView::offsetAt(const QPoint& pos) const {
  // The y gives a row through line_height_, clamped to the rows there are; the x is turned into
  // row x by taking off the margin and adding the horizontal scroll.
  const long row = static_cast<long>(std::floor((pos.y() - kMargin) / line_height_)) + firstRow();
  const long last = static_cast<long>(rowCount()) - 1;
  return offsetAt(static_cast<size_t>(std::clamp(row, 0L, last)), pos.x() - kMargin + static_cast<qreal>(scroll_x_));
}

// Shift_JIS cannot be read backwards, since a second byte may look like a first one, so the
// previous start is found by walking forward from the row's start or a checkpoint and keeping the
// last character start before offset.
size_t WSQtextView::previousBoundary(size_t offset) const {
  if (offset == 0) return 0;
  const size_t line = model_->lineOf(offset);
  // At a line's start the character before is the LF, one byte long, so no walk is needed.
  if (offset == model_->lineStart(line)) return offset - 1;  // the LF before it
  // The row of offset - 1 holds the previous character, also when offset is the first byte of a
  // wrapped continuation row.
  const size_t row = rowOf(offset - 1);
  const auto [from, x] = startPoint(row, offset - 1);
  size_t last = from;
  walk(from, offset, x, [&](size_t at, int, char16_t, qreal, qreal) {
    last = at;
    return true;
  });
  return last;
}

// offset must be a character start; the decoded length gives the next one, and the text's end
// stays put.
size_t WSQtextView::nextBoundary(size_t offset) const {
  if (offset >= model_->size()) return model_->size();
  int len = 1;
  charAt(offset, &len);
  return offset + static_cast<size_t>(len);
}

// Moves offset back to the start of the character holding it, after clamping it to the size. For a
// two-byte character at 10 and 11, snap(11) is 10 and snap(12) stays 12.
size_t WSQtextView::snap(size_t offset) const {
  offset = std::min(offset, model_->size());
  const size_t row = rowOf(offset);
  const auto [from, x] = startPoint(row, offset);
  size_t last = from;
  walk(from, offset, x, [&](size_t at, int len, char16_t, qreal, qreal) {
    if (at + static_cast<size_t>(len) > offset) return false;
    last = at + static_cast<size_t>(len);
    return true;
  });
  return last;
}

// Walks back while the character before has the class of the one at offset, never past the start
// of its line. An offset at or past the end is returned as it is.
size_t WSQtextView::wordStart(size_t offset) const {
  const size_t lineStart = model_->lineStart(model_->lineOf(offset));
  if (offset >= model_->size()) return offset;
  const int cls = charClass(charAt(offset));
  while (offset > lineStart) {
    const size_t before = previousBoundary(offset);
    if (charClass(charAt(before)) != cls) break;
    offset = before;
  }
  return offset;
}

// An LF is a word of one byte by itself, so a double click on a line break selects just it;
// otherwise the run of the class at offset is skipped, which an LF always ends.
size_t WSQtextView::wordEnd(size_t offset) const {
  const size_t size = model_->size();
  if (offset >= size) return offset;
  const int cls = charClass(charAt(offset));
  if (cls == 1) return offset + 1;
  int len = 1;
  while (offset < size && charClass(charAt(offset, &len)) == cls) offset += static_cast<size_t>(len);
  return offset;
}

// The row's characters without its LF, one UTF-16 unit per character.
QString WSQtextView::rowText(size_t row) const {
  const size_t start = rowStart(row);
  return sjis::decode(model_->text().data() + start, rowEnd(row) - start);
}

// An LF goes only before rows that begin a model line, so wrapped continuation rows join their
// line without a break.
QString WSQtextView::shownText() const {
  QString text;
  for (size_t row = 0; row < rowCount(); ++row) {
    if (row > 0 && startsLine(rowStart(row))) text += QLatin1Char('\n');
    text += rowText(row);
  }
  return text;
}

// The raw bytes between caret and anchor, in either order.
std::string WSQtextView::selectedBytes() const {
  const size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
  return model_->text().substr(from, to - from);
}

// ---- program changes ------------------------------------------------------------

void WSQtextView::textReset() {
  // After the whole text was replaced, old offsets mean nothing: caret, checkpoints, horizontal
  // measures and the history all start again.
  caret_ = anchor_ = 0;
  checkpoints_.clear();
  sideways_.reset(byte_width_);
  history_.clear();
  if (wrap_) layoutRows();
  updateScrollBars();  // sideways the view stays where it was, as far as the new text reaches
  // Set after updateScrollBars, so the range already fits the new text.
  verticalScrollBar()->setValue(0);
  viewport()->update();
}

void WSQtextView::textAppended(size_t oldSize) {
  // Only the old last line changed, and a lone lead byte at the old end may have joined the
  // first new byte: a position at the old end is found again.
  if (!checkpoints_.empty()) forgetCheckpointsFrom(oldSize > 0 ? oldSize - 1 : 0);
  // Rows of the lines before the old last line stay; that line is laid out again with all the new
  // ones.
  if (wrap_) layoutRows(model_->lineOf(oldSize));
  // Offset 0 is always a character start, so only a position at a non-empty old end is found
  // again.
  if (caret_ == oldSize && caret_ > 0) caret_ = snap(caret_);
  if (anchor_ == oldSize && anchor_ > 0) anchor_ = snap(anchor_);
  checkPositions();
  history_.clear();
  // Deferred to the event loop, so a burst of appends updates the bars once.
  scheduleScrollBars();
  // Pieces read from a file mostly land below the screen: nothing to draw for them.
  if (rowOf(oldSize) < static_cast<size_t>(firstRow() + visibleRows())) viewport()->update();
}

WSQtextView::State WSQtextView::switchModel(TextModel* model) {
  // Moves out what belongs to the present document so restoreModel can give it back; the members
  // are cleared after the move so the new model starts from an empty state.
  State kept{caret_,
             anchor_,
             preferred_x_,
             std::move(history_),
             std::move(checkpoints_),
             sideways_,
             scroll_x_,
             verticalScrollBar()->value(),
             std::move(rows_)};
  history_.clear();
  checkpoints_.clear();
  rows_.clear();
  preferred_x_ = -1;
  model_ = model;
  textReset();
  return kept;
}

// Expects a State taken by switchModel from the same model, with its text unchanged since; only
// the asserts of checkPositions look at the offsets.
void WSQtextView::restoreModel(TextModel* model, State&& state) {
  model_ = model;
  caret_ = state.caret;
  anchor_ = state.anchor;
  preferred_x_ = state.preferredX;
  history_ = std::move(state.history);
  checkpoints_ = std::move(state.checkpoints);
  sideways_ = state.sideways;
  rows_ = std::move(state.rows);
  checkPositions();
  // The bars' ranges are set first, so the kept vertical position and horizontal scroll are
  // clamped to the restored text and not the previous one.
  updateScrollBars();
  verticalScrollBar()->setValue(state.firstRow);
  setScrollX(state.scrollX);
  restartBlink();
  viewport()->update();
}

void WSQtextView::setReadOnly(bool readOnly) {
  if (read_only_ == readOnly) return;
  read_only_ = readOnly;
  // Read-only and wrapping go together: a read-only view has no horizontal scroll bar and lays its
  // lines out in rows_.
  wrap_ = readOnly;
  setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
  setHorizontalScrollBarPolicy(wrap_ ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  viewport()->setCursor(readOnly ? Qt::ArrowCursor : Qt::IBeamCursor);
  // Checkpoints hold points of unwrapped rows; the rows change here, so they go and caret and
  // anchor are brought to character starts by walking the new rows.
  checkpoints_.clear();
  if (wrap_) layoutRows();
  caret_ = snap(caret_);
  anchor_ = snap(anchor_);
  updateScrollBars();
  restartBlink();
  viewport()->update();
}

// ---- editing ----------------------------------------------------------------------

void WSQtextView::setCursorPosition(size_t offset, bool keepAnchor) {
  // A program may give any offset; snap clamps it to the size and brings it to the start of the
  // character holding it, and the vertical-move column is forgotten.
  preferred_x_ = -1;
  moveCaret(snap(offset), keepAnchor);
}

void WSQtextView::splice(size_t at, size_t removed, std::string_view inserted) {
  // Checkpoints are dropped before the change, while line numbers still describe the old text;
  // after it, rows are laid out again from the line holding at.
  forgetCheckpointsFrom(at);
  model_->splice(at, removed, inserted.data(), inserted.size());
  if (wrap_) layoutRows(model_->lineOf(at));
}

void WSQtextView::checkPositions() const {
  // Asserts only; the snap walks cost time only where asserts are compiled in.
  assert(caret_ <= model_->size() && anchor_ <= model_->size());
  assert(snap(caret_) == caret_ && snap(anchor_) == anchor_);
}

// All pieces go in or none does: after the first `made` pieces succeeded and one failed, takeBack
// undoes those in reverse order before the std::bad_alloc goes on.
void WSQtextView::applyPieces(const std::vector<EditHistory::Piece>& pieces) {
  size_t made = 0;
  try {
    for (; made < pieces.size(); ++made) splice(pieces[made].at, pieces[made].removed, pieces[made].inserted);
  } catch (const std::bad_alloc&) {
    takeBack(pieces, made);
    throw;
  }
}

void WSQtextView::takeBack(const std::vector<EditHistory::Piece>& pieces, size_t made) {
  // The last first; each gives the text back a size it had a moment ago.
  while (made-- > 0) splice(pieces[made].at, pieces[made].inserted.size(), pieces[made].taken);
}

// The edit is made and recorded: what follows cannot take it back. Where memory is short, the
// caret stays where the edit put it and the screen catches up at the next paint; the
// value-change procedures run in any case.
void WSQtextView::finishEdit(const EditHistory::Selection& s) {
  try {
    // Bytes put in whole may leave an offset inside a character (a lone lead byte before them).
    caret_ = snap(s.caret);
    anchor_ = s.anchor == s.caret ? caret_ : snap(s.anchor);
    checkPositions();
  } catch (const std::bad_alloc&) {
    // snap itself failed here, so the offsets are only clamped to the size.
    caret_ = std::min(s.caret, model_->size());
    anchor_ = std::min(s.anchor, model_->size());
  }
  afterEdit();
}

// The text changes first and the history after: a step that cannot be recorded is taken back.
void WSQtextView::perform(EditHistory::Step step, EditHistory::Kind kind) {
  // Splices whose removed and inserted bytes are equal change nothing and get no piece; each piece
  // holds the offset, the removed length, the bytes to insert and the bytes it takes.
  if (read_only_) return;
  std::vector<EditHistory::Piece> pieces;
  for (const EditHistory::Splice& s : step.splices)
    if (s.removed != s.inserted) pieces.push_back({s.at, s.removed.size(), s.inserted, s.removed});
  const EditHistory::Selection after = step.after;
  // A step that changes nothing is still recorded and still moves the caret; the anchor is set
  // first because moveCaret keeps it.
  if (pieces.empty()) {
    history_.record(std::move(step), kind);  // ends a typed run
    // Nothing changed: the caret moves as after the edit.
    anchor_ = snap(after.anchor);
    moveCaret(snap(after.caret), true);
    return;
  }
  // On failure applyPieces leaves the text as it was and the history untouched; a failure to
  // record takes every piece back, so text and history stay in step.
  applyPieces(pieces);
  try {
    history_.record(std::move(step), kind);
  } catch (const std::bad_alloc&) {
    takeBack(pieces, pieces.size());
    throw;
  }
  finishEdit(after);
}

void WSQtextView::replace(size_t from, size_t to, const std::string& bytes, EditHistory::Kind kind) {
  const size_t end = from + bytes.size();
  // One step of one splice: the selection before is kept for undo, and after it the caret sits at
  // the end of the inserted bytes with nothing selected. Replacing [5, 8) by "ab" leaves the caret
  // at 7.
  perform({{{from, model_->text().substr(from, to - from), bytes}}, selection(), {end, end}}, kind);
}

void WSQtextView::afterEdit() {
  preferred_x_ = -1;
  // The edit is already made and recorded, so a failure here only leaves scrolling and the blink
  // behind; the repaint and onEdited still run.
  try {
    ensureCaretVisible();
    restartBlink();
  } catch (const std::bad_alloc&) {
  }
  viewport()->update();
  if (onEdited) onEdited();
}

template <class F>
void WSQtextView::guarded(const char* failed, F&& edit) const {
  // Only std::bad_alloc is caught, and shown as the given message through WSQtellNoRoom so it does
  // not leave the event handler; any other exception goes on.
  try {
    edit();
  } catch (const std::bad_alloc&) {
    WSQtellNoRoom(QString::fromUtf8(failed));
  }
}

// A step of the history made again (undone or redone); one whose text cannot
// be changed goes back where it was.
void WSQtextView::replay(const char* failed, EditHistory::Change (EditHistory::*take)(),
                         void (EditHistory::*giveBack)()) {
  // take pops an undo or redo change from the history; if its splices cannot be applied, giveBack
  // returns it so a later try finds it, and the rethrow lets guarded show the message.
  guarded(failed, [&] {
    const EditHistory::Change change = (history_.*take)();
    try {
      applyPieces(change.splices);
    } catch (const std::bad_alloc&) {
      (history_.*giveBack)();
      throw;
    }
    finishEdit(change.selection);
  });
}

void WSQtextView::undo() {
  if (history_.canUndo() && !read_only_) replay("元に戻せませんでした", &EditHistory::undo, &EditHistory::cancelUndo);
}

void WSQtextView::redo() {
  if (history_.canRedo() && !read_only_) replay("やり直せませんでした", &EditHistory::redo, &EditHistory::cancelRedo);
}

void WSQtextView::refuse(const QString& characters) {
  // The refused characters are shown at the caret's bottom left, in screen coordinates.
  WSQrefuseInput(this, viewport()->mapToGlobal(caretRect().bottomLeft()), characters);
}

bool WSQtextView::bytesOfInput(const QString& text, size_t from, size_t to, std::string* bytes) {
  QString t = text;
  // CR LF is replaced before a lone CR, else it would become two LFs: "a\r\nb\rc" becomes
  // "a\nb\nc", since LF is the model's only line break.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // What refusedIn lets through always encodes.
  if (const QString refused = sjis::refusedIn(t); !refused.isEmpty()) {
    refuse(refused);
    return false;
  }
  // Characters of the replaced text that come back unchanged keep their bytes.
  const char* old = model_->text().data() + from;
  // encodeKeeping compares the new text with the decoding of the bytes it replaces; characters
  // unchanged at both ends keep their exact bytes, and false comes back, with bytes untouched,
  // when a new character cannot be encoded.
  return sjis::encodeKeeping(old, to - from, sjis::decode(old, to - from), t, bytes);
}

bool WSQtextView::bytesOfMime(const QMimeData* mime, size_t from, size_t to, std::string* bytes) {
  if (!mime) return false;
  // The bytes format is taken as it is, without refusedIn; data holding a NUL is passed over and
  // the plain text is used instead, where refusedIn turns a NUL away.
  if (mime->hasFormat(QLatin1String(kBytesMime))) {
    const QByteArray data = mime->data(QLatin1String(kBytesMime));
    if (!data.contains('\0')) {
      bytes->assign(data.constData(), static_cast<size_t>(data.size()));
      return true;
    }
  }
  return mime->hasText() && bytesOfInput(mime->text(), from, to, bytes);
}

void WSQtextView::insertInput(const QString& text, EditHistory::Kind kind) {
  if (read_only_) return;
  // The selection is replaced; with none, from equals to and the text goes in at the caret.
  const size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
  std::string bytes;
  if (bytesOfInput(text, from, to, &bytes)) replace(from, to, bytes, kind);
}

QMimeData* WSQtextView::mimeOfSelection() const {
  const std::string bytes = selectedBytes();
  // Held in a unique_ptr until done, so a throw while filling it frees it; the caller takes
  // ownership of what is returned.
  auto mime = std::make_unique<QMimeData>();
  mime->setText(sjis::decode(bytes.data(), bytes.size()));
  mime->setData(QLatin1String(kBytesMime), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return mime.release();
}

void WSQtextView::copyNow() const {
  // The clipboard takes ownership of the mime data.
  if (hasSelection()) QGuiApplication::clipboard()->setMimeData(mimeOfSelection());
}

void WSQtextView::copy() const {
  guarded("コピーできませんでした", [this] { copyNow(); });
}

void WSQtextView::cut() {
  if (!hasSelection() || read_only_) return;
  // Copy comes first inside the same guard, so when it fails nothing is deleted.
  guarded("切り取りできませんでした", [this] {
    copyNow();
    deleteSelectionNow();
  });
}

void WSQtextView::paste() {
  if (read_only_) return;
  guarded("貼り付けできませんでした", [this] {
    const size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    std::string bytes;
    // The clipboard may hold no data; bytesOfMime returns false for a null pointer and nothing
    // changes.
    if (bytesOfMime(QGuiApplication::clipboard()->mimeData(), from, to, &bytes))
      replace(from, to, bytes, EditHistory::Kind::Other);
  });
}

void WSQtextView::deleteSelection() {
  guarded("削除できませんでした", [this] { deleteSelectionNow(); });
}

void WSQtextView::removeGuarded(size_t from, size_t to) {
  guarded("削除できませんでした", [&] { replace(from, to, std::string(), EditHistory::Kind::Other); });
}

void WSQtextView::deleteSelectionNow() {
  if (hasSelection())
    replace(std::min(caret_, anchor_), std::max(caret_, anchor_), std::string(), EditHistory::Kind::Other);
}

void WSQtextView::selectAll() {
  anchor_ = 0;
  preferred_x_ = -1;
  // Anchor at 0 and the caret at the end, kept apart by keepAnchor.
  moveCaret(model_->size(), true);
}

// ---- looks and scrolling ------------------------------------------------------------

void WSQtextView::fontChanged() {
  font_ = font();
  // With kerning and shaping off, a run's drawn width is meant to equal the sum of its characters'
  // advances, which hit-testing and the caret add up one by one.
  font_.setKerning(false);
  font_.setStyleStrategy(QFont::StyleStrategy(font_.styleStrategy() | QFont::PreferNoShaping));
  small_font_ = font_;
  // The font for the hex value inside a placeholder box: 60 percent of the text's pixel size, at
  // least 6.
  small_font_.setPixelSize(std::max(6, static_cast<int>(QFontInfo(font_).pixelSize() * 0.6)));
  const QFontMetricsF metrics(font_);
  line_height_ = std::max<qreal>(1, metrics.height());
  ascent_ = metrics.ascent();
  // Widths depend on the font, so every unit is measured again when first met.
  advances_.assign(0x10000, -1);
  tab_width_ = 80;
  // A byte's width is the larger of the digit zero's advance and half the advance of 0x3042; a
  // placeholder box is two of them wide.
  byte_width_ = std::max(advance('0', 0), advance(0x3042, 0) / 2);
  checkpoints_.clear();
  sideways_.reset(byte_width_);
  if (wrap_) layoutRows();
  updateScrollBars();
  viewport()->update();
}

void WSQtextView::layoutRows(size_t fromLine) {
  // Rows of earlier lines stay as they are.
  rows_.erase(std::lower_bound(rows_.begin(), rows_.end(), model_->lineStart(fromLine)), rows_.end());
  // At least two byte widths, so a very narrow viewport still fits a character per row.
  const qreal width = std::max<qreal>(viewport()->width() - 2 * kMargin, 2 * byte_width_);
  QString chars;
  std::vector<size_t> offsets;
  std::vector<char> breakBefore;
  for (size_t line = fromLine; line < model_->lineCount(); ++line) {
    const size_t start = model_->lineStart(line), end = model_->lineEnd(line);
    rows_.push_back(start);
    // The line's characters (one unit each) and where a row may start:
    // Unicode line breaking, so no row ends in an opening bracket nor starts
    // with a closing one, 、 or 。, and a word of letters stays whole.
    chars.clear();
    offsets.clear();
    walk(start, end, 0, [&](size_t at, int, char16_t c, qreal, qreal) {
      chars += QChar(c);
      offsets.push_back(at);
      return true;
    });
    breakBefore.assign(offsets.size() + 1, 0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, chars);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
      breakBefore[static_cast<size_t>(at)] = 1;
    size_t first = 0;  // the row's first character
    // Each pass walks from the row's first character. At the first character that is not a blank
    // and would cross the width, unless it is the row's first, it goes back to the nearest allowed
    // break after the row's start, or breaks at that character when there is none. breakAt stays 0
    // only when the walk reached the line's end.
    for (;;) {
      size_t breakAt = 0, i = first;
      // An empty line has no offsets; walking from end to end visits nothing and the line keeps
      // its one row.
      walk(offsets.empty() ? end : offsets[first], end, 0, [&](size_t, int, char16_t c, qreal x, qreal a) {
        // Spaces may reach past the edge; the row breaks after them.
        if (x + a > width && i > first && c != ' ' && c != '\t') {
          breakAt = i;
          while (breakAt > first && !breakBefore[breakAt]) --breakAt;
          if (breakAt == first) breakAt = i;  // no chance to break: at the edge
          return false;
        }
        ++i;
        return true;
      });
      if (breakAt == 0) break;
      rows_.push_back(offsets[breakAt]);
      first = breakAt;
    }
  }
}

int WSQtextView::visibleRows() const {
  // Whole rows that fit below the top margin, at least one.
  return std::max(1, static_cast<int>((viewport()->height() - kMargin) / line_height_));
}

int WSQtextView::heightForRows(int rows) const {
  const int bar = wrap_ ? 0 : horizontalScrollBar()->sizeHint().height();
  // Pixels a widget needs to show that many rows: the rows, the top margin, both frame sides and,
  // when not wrapping, the horizontal bar.
  return static_cast<int>(std::ceil(rows * line_height_)) + kMargin + 2 * frameWidth() + bar;
}

int WSQtextView::firstRow() const { return verticalScrollBar()->value(); }

void WSQtextView::scheduleScrollBars() {
  // One zero-time timer per burst; updateScrollBars clears the flag, so a direct update before the
  // timer fires makes it do nothing, and paintEvent runs it too when pending.
  if (scroll_pending_) return;
  scroll_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (scroll_pending_) updateScrollBars();
  });
}

void WSQtextView::updateScrollBars() {
  scroll_pending_ = false;
  // Clamped because a scroll bar's range is an int.
  const int rows = static_cast<int>(std::min<size_t>(rowCount(), std::numeric_limits<int>::max()));
  const int visible = visibleRows();
  QScrollBar* v = verticalScrollBar();
  v->setRange(0, std::max(0, rows - visible));
  v->setPageStep(visible);
  v->setSingleStep(1);
  // Rows not drawn yet are estimated from their bytes; drawn ones are known. A longest line
  // that shrank or went takes what was measured for it along.
  if (!wrap_) sideways_.followLongest(model_->longestLine());
  // The longest line's width as sideways_ estimates or knows it, plus both margins and one pixel
  // for a caret at its end; when wrapping there is nothing to scroll sideways.
  const qreal content = wrap_ ? 0 : sideways_.textWidth(model_->longestLine()) + 2 * kMargin + 1;
  sideways_.setMaximum(static_cast<int64_t>(std::ceil(content)) - viewport()->width());
  QScrollBar* h = horizontalScrollBar();
  // While the range and steps are set, setting_scroll_ stops scrollContentsBy from reading the bar
  // back; sideways_ converts between pixels and the bar's units.
  setting_scroll_ = true;
  h->setRange(0, sideways_.barMaximum());
  h->setPageStep(sideways_.barLength(viewport()->width()));
  h->setSingleStep(sideways_.barLength(static_cast<int64_t>(byte_width_ * 2)));
  setting_scroll_ = false;
  setScrollX(scroll_x_);
}

void WSQtextView::setScrollX(int64_t x) {
  // Repaints only when the clamped position moves. The bar is set under setting_scroll_, so
  // scroll_x_ keeps the exact pixel value and not one rounded through the bar's units.
  if (sideways_.clamp(x) != scroll_x_) viewport()->update();
  scroll_x_ = sideways_.clamp(x);
  setting_scroll_ = true;
  horizontalScrollBar()->setValue(sideways_.barValue(scroll_x_));
  setting_scroll_ = false;
}

void WSQtextView::ensureCaretVisible() {
  updateScrollBars();
  const long row = static_cast<long>(rowOf(caret_));
  const long first = firstRow();
  const long visible = visibleRows();
  // The caret's row is brought inside the visible rows, to the top edge when above and to the
  // bottom when below.
  if (row < first)
    verticalScrollBar()->setValue(static_cast<int>(row));
  else if (row >= first + visible)
    verticalScrollBar()->setValue(static_cast<int>(row - visible + 1));
  if (wrap_) return;
  const qreal x = xOf(caret_) + preeditWidth(preedit_cursor_);
  const size_t line = static_cast<size_t>(row);
  // A caret at a line's end tells sideways_ that line's full width in pixels and bytes, elsewhere
  // only an x reached; either may widen the scroll range, hence the second update.
  if (preedit_.isEmpty() && caret_ == model_->lineEnd(line)
          ? sideways_.noteLineEnd(x, caret_ - model_->lineStart(line), model_->longestLine())
          : sideways_.noteX(x))
    updateScrollBars();
  const qreal width = viewport()->width() - 2 * kMargin - 1;
  // Scrolls so the caret sits at the left or right edge: with width 500, scroll 0 and x 620, the
  // view scrolls to 120.
  if (x < static_cast<qreal>(scroll_x_))
    setScrollX(static_cast<int64_t>(std::floor(x)));
  else if (x > static_cast<qreal>(scroll_x_) + width)
    setScrollX(static_cast<int64_t>(std::ceil(x - width)));
}

QRect WSQtextView::rowRect(size_t row) const {
  // A row far from the first visible one would give a y outside an int, so y is clamped.
  const long y = kMargin + static_cast<long>(std::floor((static_cast<long>(row) - firstRow()) * line_height_));
  return QRect(0, static_cast<int>(std::clamp(y, -100000L, 100000L)), viewport()->width(),
               static_cast<int>(std::ceil(line_height_)) + 1);
}

qreal WSQtextView::preeditWidth(int units) const {
  // The first `units` units of the pre-edit string measured as one string with the text's font; 0
  // without pre-edit.
  return preedit_.isEmpty() ? 0 : QFontMetricsF(font_).horizontalAdvance(preedit_.left(units));
}

QRect WSQtextView::caretRect() const {
  // The pre-edit string shows at the caret, so the caret is drawn at the input method's cursor
  // inside it.
  return caretRectAt(caret_).translated(static_cast<int>(preeditWidth(preedit_cursor_)), 0);
}

QRect WSQtextView::caretRectAt(size_t offset) const {
  const QRect row = rowRect(rowOf(offset));
  const qreal x = xOf(offset);
  // Far outside the viewport only its side matters.
  const qreal left = std::clamp(kMargin + std::floor(x) - static_cast<qreal>(scroll_x_), -100000.0, 100000.0);
  return QRect(static_cast<int>(left), row.top(), 1, static_cast<int>(std::ceil(line_height_)));
}

void WSQtextView::restartBlink() {
  // An input method's window follows the caret.
  if (hasFocus() && !read_only_)
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImSurroundingText | Qt::ImCursorPosition |
                                           Qt::ImAnchorPosition | Qt::ImCurrentSelection);
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  caret_shown_ = hasFocus() && !read_only_;
  // The caret shows at once after each move; a flash time below 2, as 0 for no blinking, keeps it
  // steady, else it toggles every half period.
  if (caret_shown_ && flash >= 2)
    blink_.start(flash / 2, this);
  else
    blink_.stop();
  viewport()->update(caretRect().adjusted(-1, 0, 1, 0));
}

void WSQtextView::timerEvent(QTimerEvent* e) {
  if (e->timerId() != blink_.timerId()) return QAbstractScrollArea::timerEvent(e);
  // Each tick toggles the caret and repaints only its rectangle, one pixel wider on each side.
  caret_shown_ = !caret_shown_;
  viewport()->update(caretRect().adjusted(-1, 0, 1, 0));
}

void WSQtextView::moveCaret(size_t offset, bool keepAnchor) {
  const bool hadSelection = hasSelection();
  // The offset is clamped to the size but not snapped; callers pass character starts.
  caret_ = std::min(offset, model_->size());
  if (!keepAnchor) anchor_ = caret_;
  // Breaks the history's typed run, so typing after a move starts a new undo step.
  history_.breakRun();
  ensureCaretVisible();
  restartBlink();
  // A whole repaint only when a selection was or is shown; otherwise restartBlink repaints the
  // caret.
  if (hadSelection || hasSelection()) viewport()->update();
}

// What the parts of one paint share.
struct WSQtextView::Painting {
  QPainter& painter;
  QColor text, highlight, highlightedText;
  qreal left;        // viewport x of x 0 in a row
  qreal minX, maxX;  // the stretch of x to draw
  size_t selFrom, selTo;
  size_t preeditRow;  // the row the pre-edit string shows in, or npos
};

void WSQtextView::paintEvent(QPaintEvent* e) {
  // Pending scroll bars are brought up to date first, so firstRow and the horizontal scroll match
  // the text being drawn.
  if (scroll_pending_) updateScrollBars();
  QPainter painter(viewport());
  const QRect clip = e->rect();
  const QPalette::ColorGroup group =
      !isEnabled() ? QPalette::Disabled : (hasFocus() ? QPalette::Active : QPalette::Inactive);
  const QPalette& pal = palette();
  painter.fillRect(clip, pal.color(group, QPalette::Base));
  painter.setFont(font_);
  const qreal scrollX = static_cast<qreal>(scroll_x_);
  Painting p{painter, pal.color(group, QPalette::Text), pal.color(group, QPalette::Highlight),
             pal.color(group, QPalette::HighlightedText), kMargin - scrollX,
             scrollX + clip.left() - kMargin - kPaintSlack, scrollX + clip.right() - kMargin + kPaintSlack,
             std::min(caret_, anchor_), std::max(caret_, anchor_), preedit_.isEmpty() ? npos : rowOf(caret_)};
  const size_t rows = rowCount();
  const long first = firstRow();
  // Starts at the first row that meets the clip's top: clip top 44, margin 4 and row height 20
  // skip two rows below the first visible one.
  for (long row = first + std::max(0L, static_cast<long>((clip.top() - kMargin) / line_height_));
       static_cast<size_t>(row) < rows; ++row) {
    const qreal y = kMargin + (row - first) * line_height_;
    if (y > clip.bottom()) break;
    paintRow(p, static_cast<size_t>(row), y);
  }
  paintCarets(p);
}

// The row's characters from minX to maxX, in runs drawn alike; a selected run on its highlight.
void WSQtextView::paintRow(Painting& p, size_t row, qreal y) {
  QPainter& painter = p.painter;
  const size_t end = rowEnd(row);
  // startPoint chooses by minX, so a long line starts walking near its visible part rather than at
  // its start.
  auto [from, x] = startPoint(row, npos, p.minX);
  QString run;
  qreal runX = x;
  bool runSelected = false;
  // Characters of one selection state go into one run drawn with one drawText; flush paints the
  // highlight from runX to toX first, then the run's text.
  auto flush = [&](qreal toX) {
    if (runSelected) painter.fillRect(QRectF(p.left + runX, y, toX - runX, line_height_), p.highlight);
    if (!run.isEmpty()) {
      painter.setPen(runSelected ? p.highlightedText : p.text);
      painter.drawText(QPointF(p.left + runX, y + ascent_), run);
      run.clear();
    }
    runX = toX;
  };
  std::pair<size_t, qreal> stop{npos, 0};  // where the drawing stopped short of the row's end
  qreal shift = 0;                        // the pre-edit string pushes what follows it
  x = walk(from, end, x, [&](size_t at, int, char16_t c, qreal cx, qreal a) {
    cx += shift;
    // The pre-edit string is drawn before the caret's character and pushes the rest right by its
    // width through shift.
    if (row == p.preeditRow && at == caret_) {
      flush(cx);
      const qreal width = paintPreedit(p, cx, y);
      shift += width;
      cx += width;
      runX = cx;
    }
    // Characters wholly left of minX are skipped; runX follows their ends so the next run starts
    // in the right place.
    if (cx + a < p.minX) {
      runX = cx + a;
      return true;
    }
    // Past maxX the walk stops, remembering where, for sideways_.
    if (cx > p.maxX) {
      stop = {at, cx};
      return false;
    }
    const bool selected = at >= p.selFrom && at < p.selTo;
    const bool box = sjis::isPlaceholder(c);
    if (selected != runSelected || c == '\t' || box) flush(cx);
    runSelected = selected;
    // A tab or a box is a run of its own: flush(cx + a) paints its highlight when selected and
    // moves runX past it.
    if (c == '\t' || box) flush(cx + a);
    if (box) {
      // A byte that is no character: a box with its value.
      const QRectF r(p.left + cx + 1, y + 1, a - 2, line_height_ - 2);
      painter.setPen(selected ? p.highlightedText : p.text);
      painter.drawRect(r.adjusted(0, 0, -1, -1));
      painter.setFont(small_font_);
      // The box shows the code minus kPlaceholderBase as two hex digits in the small font; the
      // text font is set back afterwards.
      painter.drawText(r, Qt::AlignCenter, QString::asprintf("%02X", c - sjis::kPlaceholderBase));
      painter.setFont(font_);
    } else if (c != '\t') {
      run.append(QChar(c));
    }
    return true;
  });
  x += shift;
  flush(x);
  // With the caret at the row's end, the pre-edit string follows the last character.
  if (row == p.preeditRow && caret_ == end) x += paintPreedit(p, x, y);
  // Only when the walk reached the row's end is x the row's real end, where a selected line break
  // is drawn.
  if (stop.first == npos) paintSelectedBreak(p, row, x, y);
  if (wrap_ || row == p.preeditRow) return;
  const size_t start = rowStart(row), longest = model_->longestLine();
  // Unwrapped rows report their width to sideways_: the full line when drawn to its end, else the
  // x reached at a byte; a changed estimate reschedules the bars rather than updating them while
  // painting. The pre-edit row is skipped because shift widens it.
  if (stop.first == npos ? sideways_.noteLineEnd(x, end - start, longest)
                         : sideways_.noteLinePart(stop.second, stop.first - start, end - start, longest))
    scheduleScrollBars();
}

// The input method's string at x, underlined; returns its width.
qreal WSQtextView::paintPreedit(Painting& p, qreal x, qreal y) {
  QFont underlined = font_;
  underlined.setUnderline(true);
  p.painter.setFont(underlined);
  p.painter.setPen(p.text);
  p.painter.drawText(QPointF(p.left + x, y + ascent_), preedit_);
  p.painter.setFont(font_);
  // The width comes from the plain font, the one caretRect and ensureCaretVisible use.
  return preeditWidth(static_cast<int>(preedit_.size()));
}

// A selected line break shows as a little selected space after the row.
void WSQtextView::paintSelectedBreak(Painting& p, size_t row, qreal x, qreal y) {
  const size_t end = rowEnd(row);
  // Only a row whose end is an LF inside the selection; a wrapped continuation row's end is not an
  // LF and gets no mark.
  if (end < model_->size() && end >= p.selFrom && end < p.selTo && model_->text()[end] == '\n')
    p.painter.fillRect(QRectF(p.left + x, y, byte_width_, line_height_), p.highlight);
}

// The caret, and where a drag would drop.
void WSQtextView::paintCarets(Painting& p) {
  if (caret_shown_) p.painter.fillRect(caretRect(), p.text);
  // The drop position is drawn as a second caret, without the pre-edit offset.
  if (drop_pos_ != npos) p.painter.fillRect(caretRectAt(drop_pos_), p.text);
}

void WSQtextView::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  // Wrapped rows depend on the width and the bars on the height, so both are redone.
  if (wrap_) layoutRows();
  updateScrollBars();
}

void WSQtextView::changeEvent(QEvent* e) {
  QAbstractScrollArea::changeEvent(e);
  // A new font brings new widths, metrics and rows through fontChanged.
  if (e->type() == QEvent::FontChange) fontChanged();
  if (e->type() == QEvent::PaletteChange || e->type() == QEvent::EnabledChange) viewport()->update();
}

void WSQtextView::scrollContentsBy(int dx, int) {
  // The user or the program moved the scroll bar: the view follows in its units.
  if (dx != 0 && !setting_scroll_) scroll_x_ = sideways_.pixels(horizontalScrollBar()->value());
  viewport()->update();
}

void WSQtextView::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  // Focus brings the caret back and tells the input method where it is.
  restartBlink();
  viewport()->update();
}

void WSQtextView::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  blink_.stop();
  // Without focus no caret is drawn and the blink stops.
  caret_shown_ = false;
  viewport()->update();
}

// ---- keys ------------------------------------------------------------------------------

void WSQtextView::moveVertically(long rows, bool keepAnchor) {
  // The column is taken once per run of vertical moves, so passing a short line and coming to a
  // long one keeps the x the run started from.
  if (preferred_x_ < 0) preferred_x_ = xOf(caret_);
  const long last = static_cast<long>(rowCount()) - 1;
  const long row = std::clamp(static_cast<long>(rowOf(caret_)) + rows, 0L, last);
  const qreal keep = preferred_x_;
  moveCaret(offsetAt(static_cast<size_t>(row), preferred_x_), keepAnchor);
  preferred_x_ = keep;
}

size_t WSQtextView::moveTarget(Move move, bool select) const {
  const size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
  switch (move) {
    // Without Shift a selection collapses to its right or left edge; with it, or with none, the
    // caret moves one character.
    case Move::NextChar: return !select && from != to ? to : nextBoundary(caret_);
    case Move::PreviousChar: return !select && from != to ? from : previousBoundary(caret_);
    case Move::NextWord: {
      // To the end of the word at the caret, then past the blanks after it.
      size_t target = wordEnd(caret_);
      int len = 1;
      while (target < model_->size() && charClass(charAt(target, &len)) == 0) target += static_cast<size_t>(len);
      return target;
    }
    case Move::PreviousWord: {
      // Back over blanks, then to the start of the word found: in "foo  bar" with the caret on b
      // at 5, the walk passes 4 and 3 and stops at o at 2, and wordStart(2) gives 0.
      size_t target = previousBoundary(caret_);
      while (target > 0 && charClass(charAt(target)) == 0) target = previousBoundary(target);
      return wordStart(target);
    }
    // With wrapping these go by rows, so Home and End stay in the visible row.
    case Move::StartOfLine: return rowStart(rowOf(caret_));
    case Move::EndOfLine: return rowEnd(rowOf(caret_));
    case Move::StartOfDocument: return 0;
    case Move::EndOfDocument: return model_->size();
    default: return caret_;  // the vertical moves go by x
  }
}

bool WSQtextView::handleMove(QKeyEvent* e) {
  using K = QKeySequence;
  struct Binding {
    K::StandardKey move, select;
    Move what;
  };
  // Each entry is checked first as its select key, then as its move key.
  static const Binding bindings[] = {
      {K::MoveToNextChar, K::SelectNextChar, Move::NextChar}, {K::MoveToNextWord, K::SelectNextWord, Move::NextWord},
      {K::MoveToPreviousChar, K::SelectPreviousChar, Move::PreviousChar},
      {K::MoveToPreviousWord, K::SelectPreviousWord, Move::PreviousWord},
      {K::MoveToNextLine, K::SelectNextLine, Move::NextLine}, {K::MoveToNextPage, K::SelectNextPage, Move::NextPage},
      {K::MoveToPreviousLine, K::SelectPreviousLine, Move::PreviousLine},
      {K::MoveToPreviousPage, K::SelectPreviousPage, Move::PreviousPage},
      {K::MoveToStartOfLine, K::SelectStartOfLine, Move::StartOfLine},
      {K::MoveToEndOfLine, K::SelectEndOfLine, Move::EndOfLine},
      {K::MoveToStartOfDocument, K::SelectStartOfDocument, Move::StartOfDocument},
      {K::MoveToEndOfDocument, K::SelectEndOfDocument, Move::EndOfDocument}};
  for (const Binding& b : bindings) {
    const bool select = e->matches(b.select);
    if (!select && !e->matches(b.move)) continue;
    switch (b.what) {
      case Move::NextLine: moveVertically(1, select); return true;
      case Move::PreviousLine: moveVertically(-1, select); return true;
      case Move::NextPage:
      case Move::PreviousPage: {
        // The view scrolls a page and the caret moves a page, so the caret keeps its place on the
        // screen.
        const int page = visibleRows() * (b.what == Move::NextPage ? 1 : -1);
        verticalScrollBar()->setValue(verticalScrollBar()->value() + page);
        moveVertically(page, select);
        return true;
      }
      default:
        preferred_x_ = -1;
        moveCaret(moveTarget(b.what, select), select);
        return true;
    }
  }
  // Select All and Copy are taken here, before handleEdit's read-only check, so they work in a
  // read-only view.
  if (e->matches(K::SelectAll)) {
    selectAll();
    return true;
  }
  if (e->matches(K::Copy)) {
    copy();
    return true;
  }
  return false;
}

bool WSQtextView::handleEdit(QKeyEvent* e) {
  using K = QKeySequence;
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  // Undo, redo, cut and paste are consumed even when read-only; those methods do nothing then.
  if (e->matches(K::Undo)) return undo(), true;
  // Ctrl+Y and Ctrl+Shift+Z redo too, whatever the platform's own key.
  if (e->matches(K::Redo) || (e->key() == Qt::Key_Y && mods == Qt::ControlModifier) ||
      (e->key() == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier)))
    return redo(), true;
  if (e->matches(K::Cut)) return cut(), true;
  if (e->matches(K::Paste)) return paste(), true;
  if (read_only_) return false;
  const size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
  // With a selection it is deleted; else Ctrl+Backspace removes from the start of the word before
  // the caret and the forward key to the end of the word at the caret.
  if (e->matches(K::DeleteStartOfWord) || e->matches(K::DeleteEndOfWord)) {
    if (from != to)
      deleteSelection();
    else if (e->matches(K::DeleteStartOfWord))
      removeGuarded(wordStart(previousBoundary(caret_)), caret_);
    else
      removeGuarded(caret_, wordEnd(caret_));
    return true;
  }
  // Shift+Backspace counts as Backspace; any other modifier does not.
  if (e->key() == Qt::Key_Backspace && !(mods & ~Qt::ShiftModifier)) {
    if (from != to)
      deleteSelection();
    else if (caret_ > 0)
      removeGuarded(previousBoundary(caret_), caret_);
    return true;
  }
  if (e->matches(K::Delete) || (e->key() == Qt::Key_Delete && mods == Qt::NoModifier)) {
    if (from != to)
      deleteSelection();
    else if (caret_ < model_->size())
      removeGuarded(caret_, nextBoundary(caret_));
    return true;
  }
  // Return and Enter, with Shift or Ctrl too, make a line break: LF, the only one there is.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
      !(mods & ~(Qt::ShiftModifier | Qt::ControlModifier))) {
    guarded("入力できませんでした", [&] { replace(from, to, "\n", EditHistory::Kind::Typed); });
    return true;
  }
  if (e->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
    guarded("入力できませんでした", [&] { replace(from, to, "\t", EditHistory::Kind::Typed); });
    return true;
  }
  const QString text = e->text();
  // Plain text needs no Ctrl, Alt or Meta and a first unit that is printable and not DEL, or a
  // surrogate, which refusedIn then turns away with a message.
  if (!text.isEmpty() && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
      (text.at(0).unicode() >= 0x20 || text.at(0).isSurrogate()) && text.at(0).unicode() != 0x7F) {
    guarded("入力できませんでした", [&] { insertInput(text, EditHistory::Kind::Typed); });
    return true;
  }
  return false;
}

void WSQtextView::keyPressEvent(QKeyEvent* e) {
  // Keys neither handler takes go on to the scroll area.
  if (handleMove(e) || handleEdit(e)) {
    e->accept();
    return;
  }
  QAbstractScrollArea::keyPressEvent(e);
}

bool WSQtextView::event(QEvent* e) {
  // Accepting the override keeps window shortcuts from taking keys the view handles itself while
  // it has focus.
  if (e->type() == QEvent::ShortcutOverride) {
    // Keys the view uses itself are not shortcuts while it has focus.
    auto* k = static_cast<QKeyEvent*>(e);
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    const bool plainText = !k->text().isEmpty() && k->text().at(0).unicode() >= 0x20 &&
                           !(mods & (Qt::ControlModifier | Qt::AltModifier));
    static const QKeySequence::StandardKey used[] = {
        QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste,
        QKeySequence::SelectAll, QKeySequence::Delete, QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord, QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord,
        QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord, QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument, QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument};
    bool use = plainText || (k->key() == Qt::Key_Y && mods == Qt::ControlModifier);
    for (QKeySequence::StandardKey key : used) use = use || k->matches(key);
    if (use) {
      e->accept();
      return true;
    }
  }
  if (e->type() == QEvent::KeyPress && !read_only_) {
    // Tab is a character here, not a move to the next field.
    auto* k = static_cast<QKeyEvent*>(e);
    // QWidget::event would move focus on Tab, so an editable view sends it to keyPressEvent first.
    if (k->key() == Qt::Key_Tab && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      keyPressEvent(k);
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

// ---- input methods --------------------------------------------------------------------

void WSQtextView::inputMethodEvent(QInputMethodEvent* e) {
  if (read_only_) {
    e->ignore();
    return;
  }
  const QString commit = e->commitString();
  // Without a selection, replacementStart and replacementLength count characters from the caret,
  // turned into byte offsets one boundary at a time: start -2 and length 2 cover the two
  // characters before the caret.
  if (!commit.isEmpty() || e->replacementLength() > 0) {
    size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    if (from == to && (e->replacementStart() != 0 || e->replacementLength() > 0)) {
      // The replacement counts characters from the caret.
      for (int i = e->replacementStart(); i < 0 && from > 0; ++i) from = previousBoundary(from);
      for (int i = 0; i < e->replacementStart(); ++i) from = nextBoundary(from);
      to = from;
      for (int i = 0; i < e->replacementLength(); ++i) to = nextBoundary(to);
    }
    guarded("入力できませんでした", [&] {
      std::string bytes;
      // An empty commit with a replacement length deletes: bytes stays empty.
      if (commit.isEmpty() || bytesOfInput(commit, from, to, &bytes))
        replace(from, to, bytes, EditHistory::Kind::Typed);
    });
  }
  // The pre-edit string is never in the model; it is only drawn at the caret, and its cursor comes
  // from the Cursor attribute, clamped to its length.
  preedit_ = e->preeditString();
  preedit_cursor_ = static_cast<int>(preedit_.size());
  for (const QInputMethodEvent::Attribute& a : e->attributes())
    if (a.type == QInputMethodEvent::Cursor) preedit_cursor_ = std::clamp(a.start, 0, static_cast<int>(preedit_.size()));
  if (!preedit_.isEmpty()) ensureCaretVisible();
  viewport()->update(rowRect(rowOf(caret_)));
  e->accept();
}

QVariant WSQtextView::inputMethodQuery(Qt::InputMethodQuery query) const {
  // The buffer is read here, before any lambda runs; nothing in this method changes the text.
  const char* bytes = model_->text().data();
  // The text around the caret within its line: [from, to), and a position in it as characters.
  auto around = [&](size_t* from, size_t* to) {
    const size_t line = model_->lineOf(caret_);
    const size_t lineStart = model_->lineStart(line);
    *from = caret_ - lineStart > kSurrounding ? snap(caret_ - kSurrounding) : lineStart;
    *to = snap(std::min(model_->lineEnd(line), caret_ + kSurrounding));
  };
  auto indexOf = [&](size_t offset) {
    size_t from = 0, to = 0;
    around(&from, &to);
    // Offsets outside the surrounding text are clamped to its ends before counting.
    return static_cast<int>(sjis::charCount(bytes + from, std::clamp(offset, from, to) - from));
  };
  switch (query) {
    case Qt::ImEnabled:
      return !read_only_;
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle:
      return QRectF(caretRect().translated(viewport()->pos()));
    case Qt::ImFont:
      return font_;
    case Qt::ImCursorPosition:
      return indexOf(caret_);
    case Qt::ImAnchorPosition:
      return indexOf(anchor_);
    case Qt::ImSurroundingText: {
      size_t from = 0, to = 0;
      around(&from, &to);
      return sjis::decode(bytes + from, to - from);
    }
    case Qt::ImCurrentSelection: {
      const size_t a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
      // A selection above 4 * kSurrounding bytes is reported as empty.
      return b - a <= 4 * kSurrounding ? sjis::decode(bytes + a, b - a) : QString();
    }
    case Qt::ImHints:
      return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImMaximumTextLength:
      return QVariant();
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// ---- mouse, menu, drag and drop ------------------------------------------------------------

void WSQtextView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(e);
  const size_t at = offsetAt(e->position().toPoint());
  const size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
  preferred_x_ = -1;
  // A press inside the selection without Shift waits: a move past the drag distance starts a drag,
  // a release puts the caret there.
  if (!(e->modifiers() & Qt::ShiftModifier) && from != to && at >= from && at < to) {
    press_in_selection_ = true;  // a drag of the selection may start
    press_pos_ = e->position().toPoint();
    return;
  }
  selecting_ = true;
  moveCaret(at, e->modifiers().testFlag(Qt::ShiftModifier));
}

void WSQtextView::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton)) return;
  if (press_in_selection_) {
    // Below the platform's drag distance the press still counts as a click.
    if ((e->position().toPoint() - press_pos_).manhattanLength() < QApplication::startDragDistance()) return;
    press_in_selection_ = false;
    dropped_here_ = false;
    QMimeData* mime = nullptr;
    guarded("ドラッグできませんでした", [&] { mime = mimeOfSelection(); });
    if (!mime) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // exec runs its own event loop until the drop; a read-only view offers only a copy.
    const Qt::DropAction done = drag->exec(read_only_ ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction);
    // A move dropped elsewhere deletes the selection here; a move into this view was already made
    // by drop, which sets dropped_here_.
    if (done == Qt::MoveAction && !dropped_here_) deleteSelection();
    return;
  }
  if (selecting_) moveCaret(offsetAt(e->position().toPoint()), true);
}

void WSQtextView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(e);
  if (press_in_selection_) moveCaret(offsetAt(e->position().toPoint()), false);
  press_in_selection_ = false;
  selecting_ = false;
}

void WSQtextView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(e);
  const size_t at = offsetAt(e->position().toPoint());
  // Selects the word at the click, or the LF alone when the click lands on one.
  anchor_ = wordStart(at);
  preferred_x_ = -1;
  moveCaret(wordEnd(at), true);
  press_in_selection_ = false;
  selecting_ = false;
}

QMenu* WSQtextView::createContextMenu() {
  auto* menu = new QMenu(this);
  const bool editable = !read_only_;
  const bool selection = hasSelection();
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  const bool canPaste = editable && clip && (clip->hasText() || clip->hasFormat(QLatin1String(kBytesMime)));
  // The texts of Qt's own edit menus, in its translation, as the input fields show them: the
  // key after a tab, none for Delete.
  auto add = [&](const char* text, QKeySequence::StandardKey key, bool enabled, auto&& slot) {
    // Labels come from Qt's QLineEdit translations, so they read as Qt's own edit menus; the
    // shortcut follows a tab unless the application hides shortcuts in context menus.
    QString label = QCoreApplication::translate("QLineEdit", text);
    if (key != QKeySequence::UnknownKey && !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus))
      label += QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
    QAction* a = menu->addAction(label, this, slot);
    a->setEnabled(enabled);
  };
  add("&Undo", QKeySequence::Undo, editable && canUndo(), [this] { undo(); });
  add("&Redo", QKeySequence::Redo, editable && canRedo(), [this] { redo(); });
  menu->addSeparator();
  add("Cu&t", QKeySequence::Cut, editable && selection, [this] { cut(); });
  add("&Copy", QKeySequence::Copy, selection, [this] { copy(); });
  add("&Paste", QKeySequence::Paste, canPaste, [this] { paste(); });
  add("Delete", QKeySequence::UnknownKey, editable && selection, [this] { deleteSelection(); });
  menu->addSeparator();
  add("Select All", QKeySequence::SelectAll, model_->size() > 0, [this] { selectAll(); });
  return menu;
}

void WSQtextView::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = createContextMenu();
  // The menu deletes itself when closed; popup does not wait for a choice.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}

void WSQtextView::dragEnterEvent(QDragEnterEvent* e) {
  const QMimeData* mime = e->mimeData();
  // Accepted only when editable and the data has text or the bytes format.
  if (read_only_ || !(mime->hasText() || mime->hasFormat(QLatin1String(kBytesMime)))) return e->ignore();
  e->acceptProposedAction();
}

void WSQtextView::dragMoveEvent(QDragMoveEvent* e) {
  // The drop position follows the pointer and is drawn as a second caret.
  drop_pos_ = offsetAt(e->position().toPoint());
  viewport()->update();
  e->acceptProposedAction();
}

void WSQtextView::dragLeaveEvent(QDragLeaveEvent*) {
  drop_pos_ = npos;
  viewport()->update();
}

// A drop that cannot be made is not accepted: the program it came from keeps its text.
void WSQtextView::dropEvent(QDropEvent* e) {
  // The drop caret goes away whether the drop is made or not.
  drop_pos_ = npos;
  viewport()->update();
  bool dropped = false;
  if (!read_only_) guarded("ドロップできませんでした", [&] { dropped = drop(e); });
  if (dropped)
    e->acceptProposedAction();
  else
    e->ignore();
}

bool WSQtextView::drop(QDropEvent* e) {
  // The bytes are worked out for the drop point with nothing replaced there.
  const size_t at = offsetAt(e->position().toPoint());
  std::string bytes;
  if (!bytesOfMime(e->mimeData(), at, at, &bytes)) return false;
  const size_t from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
  if (e->source() == this && e->dropAction() == Qt::MoveAction) {
    // A move inside the view: one step that takes the text out and puts it in.
    dropped_here_ = true;
    // A drop inside the selection changes nothing but still counts as dropped here, so the drag
    // does not delete it.
    if (at >= from && at <= to) return true;
    const std::string moved = model_->text().substr(from, to - from);
    EditHistory::Step step{{}, selection(), {}};
    size_t insertAt = at;
    // Splices apply in order, so the second one's offset counts the first. Selection [2, 5)
    // dropped at 9: bytes 2 to 5 go out, and the bytes go in at 6. Dropped before the selection,
    // the insertion comes first and the removal moves right by the inserted size.
    if (at > to) {
      step.splices.push_back({from, moved, std::string()});
      insertAt = at - moved.size();
      step.splices.push_back({insertAt, std::string(), bytes});
    } else {
      step.splices.push_back({at, std::string(), bytes});
      step.splices.push_back({from + bytes.size(), moved, std::string()});
    }
    // The moved text stays selected: caret at its end, anchor at its start.
    step.after = {insertAt + bytes.size(), insertAt};  // the moved text stays selected
    perform(std::move(step), EditHistory::Kind::Other);
    return true;
  }
  // From elsewhere: the dropped text goes in selected; undo gives back the selection as it was.
  perform({{{at, std::string(), bytes}}, selection(), {at + bytes.size(), at}}, EditHistory::Kind::Other);
  return true;
}
