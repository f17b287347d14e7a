// The view of a text field: draws the field's bytes, only the rows on screen, and turns the
// user's keys, mouse, input method, clipboard and drops into edits of those bytes.
//
// Positions are byte offsets on character boundaries. A row is a line (LF-separated), or, when
// the view wraps (read-only fields), a stretch of a line that fits the width.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "edithistory.h"
#include "linecheckpoints.h"
#include "sidewaysrange.h"

class TextModel;
class QMenu;
class QMimeData;

class WSQtextView : public QAbstractScrollArea {
 public:
  WSQtextView(TextModel* model, QWidget* parent);
  ~WSQtextView() override;

  // Runs after each user edit that changed the bytes.
  std::function<void()> onEdited;

  // The program replaced the whole text: caret to the start, history cleared.
  void textReset();
  // The program appended to text that was oldSize bytes long: caret stays, history cleared.
  void textAppended(size_t oldSize);

  // What the view holds for its text beyond the bytes: caret, selection, scroll position, undo
  // history and what it measured.
  struct State {
    size_t caret = 0, anchor = 0;
    qreal preferredX = -1;
    EditHistory history;
    LineCheckpoints checkpoints;
    SidewaysRange sideways;
    int64_t scrollX = 0;
    int firstRow = 0;
    std::vector<size_t> rows;
  };
  // Shows model in place of the text shown so far, from its start with an empty history, and
  // returns what the view held for that text.
  State switchModel(TextModel* model);
  // Shows model again with what switchModel returned for it; the model holds the same bytes.
  void restoreModel(TextModel* model, State&& state);

  void setReadOnly(bool readOnly);
  bool isReadOnly() const { return read_only_; }

  size_t cursorPosition() const { return caret_; }
  size_t anchorPosition() const { return anchor_; }
  // Moves the caret to offset (snapped to a character boundary); keeps the anchor when
  // keepAnchor is set.
  void setCursorPosition(size_t offset, bool keepAnchor = false);
  bool hasSelection() const { return caret_ != anchor_; }
  std::string selectedBytes() const;

  // What the view draws for a row, as characters (tabs as tabs, invalid bytes as placeholders).
  QString rowText(size_t row) const;
  size_t rowCount() const;
  // Every row, joined by LF when the rows are lines: the text as the view shows it.
  QString shownText() const;

  bool canUndo() const { return history_.canUndo(); }
  bool canRedo() const { return history_.canRedo(); }
  void undo();
  void redo();
  void cut();
  void copy() const;
  void paste();
  void selectAll();
  void deleteSelection();

  // The area of the caret, in viewport coordinates.
  QRect caretRect() const;
  QRect caretRectAt(size_t offset) const;
  // Width of the first units of the input method's pre-edit string.
  qreal preeditWidth(int units) const;
  // How far the view is scrolled sideways, in pixels (the scroll bar may count coarser units).
  int64_t scrollX() const { return scroll_x_; }
  // x of offset within its row, in pixels from the row's start.
  qreal xOf(size_t offset) const;
  // The height that shows rows whole, with the sideways scroll bar if it can show.
  int heightForRows(int rows) const;

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dragLeaveEvent(QDragLeaveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  enum class Move {
    NextChar, PreviousChar, NextWord, PreviousWord, NextLine, PreviousLine, NextPage, PreviousPage,
    StartOfLine, EndOfLine, StartOfDocument, EndOfDocument
  };
  struct Painting;  // what every part of a paint shares

  // ---- rows and positions ----
  size_t rowStart(size_t row) const;
  size_t rowEnd(size_t row) const;  // offset of the row's LF, or of its soft break
  size_t rowOf(size_t offset) const;
  bool startsLine(size_t offset) const;
  char16_t charAt(size_t offset, int* len = nullptr) const;  // the character at a boundary
  qreal advance(char16_t c, qreal x) const;
  // A known boundary of the row at or before offset (or before x), with its x.
  // offset npos: a boundary at or before x instead.
  std::pair<size_t, qreal> startPoint(size_t row, size_t offset, qreal x = 0) const;
  size_t offsetAt(size_t row, qreal x) const;
  size_t offsetAt(const QPoint& viewportPos) const;
  size_t previousBoundary(size_t offset) const;
  size_t nextBoundary(size_t offset) const;
  size_t snap(size_t offset) const;  // the boundary at or before offset
  size_t wordStart(size_t offset) const;
  size_t wordEnd(size_t offset) const;

  // ---- editing ----
  // Replaces [from, to) by bytes as one user edit; the caret goes after them.
  void replace(size_t from, size_t to, const std::string& bytes, EditHistory::Kind kind);
  // Applies a new step of the caller's and records it.
  void perform(EditHistory::Step step, EditHistory::Kind kind);
  // Makes the pieces in order; when one runs out of memory, those made are taken back and the
  // exception goes on.
  void applyPieces(const std::vector<EditHistory::Piece>& pieces);
  // Takes back the first `made` pieces, the last first.
  void takeBack(const std::vector<EditHistory::Piece>& pieces, size_t made);
  // After the text changed: the caret and anchor where selection says.
  void finishEdit(const EditHistory::Selection& selection);
  // Runs an edit of the user's. When it runs out of memory, the text, caret and history stay as
  // they were and the user is told 「メモリが足りないため、<failed>！」.
  template <class F>
  void guarded(const char* failed, F&& edit) const;
  // Undo or redo: take gives the step, giveBack returns it when its text cannot change.
  void replay(const char* failed, EditHistory::Change (EditHistory::*take)(), void (EditHistory::*giveBack)());
  void copyNow() const;
  void deleteSelectionNow();
  // Removes [from, to) as one edit, guarded.
  void removeGuarded(size_t from, size_t to);
  // Puts what is dropped in; false when nothing can go in.
  bool drop(QDropEvent* e);
  void splice(size_t at, size_t removed, std::string_view inserted);
  EditHistory::Selection selection() const { return {caret_, anchor_}; }
  void checkPositions() const;  // asserts the caret and anchor sit on boundaries inside the text
  template <class F>
  qreal walk(size_t from, size_t to, qreal x, F&& visit) const;
  void forgetCheckpointsFrom(size_t offset);
  void scheduleScrollBars();
  void afterEdit();
  // Text from outside to replace [from, to): refused whole (with a notice) when it holds a
  // character a text cannot take; else its bytes, with CR LF and CR made LF, and with the
  // bytes of replaced characters that come back unchanged.
  bool bytesOfInput(const QString& text, size_t from, size_t to, std::string* bytes);
  bool bytesOfMime(const QMimeData* mime, size_t from, size_t to, std::string* bytes);
  void insertInput(const QString& text, EditHistory::Kind kind);
  void refuse(const QString& characters);
  QMimeData* mimeOfSelection() const;

  // ---- looks and scrolling ----
  void fontChanged();
  void layoutRows(size_t fromLine = 0);  // rows of a wrapping view, from a line on
  void updateScrollBars();
  void setScrollX(int64_t x);
  void ensureCaretVisible();
  int visibleRows() const;
  int firstRow() const;
  QRect rowRect(size_t row) const;
  void restartBlink();
  void moveCaret(size_t offset, bool keepAnchor);
  void moveVertically(long rows, bool keepAnchor);
  bool handleMove(QKeyEvent* e);
  size_t moveTarget(Move move, bool select) const;
  bool handleEdit(QKeyEvent* e);
  QMenu* createContextMenu();
  void paintRow(Painting& p, size_t row, qreal y);
  qreal paintPreedit(Painting& p, qreal x, qreal y);
  void paintSelectedBreak(Painting& p, size_t row, qreal x, qreal y);
  void paintCarets(Painting& p);

  TextModel* model_;
  size_t caret_ = 0, anchor_ = 0;
  qreal preferred_x_ = -1;  // x the caret keeps across up and down
  bool read_only_ = false;
  bool wrap_ = false;
  std::vector<size_t> rows_;  // row starts of a wrapping view
  EditHistory history_;
  QString preedit_;
  int preedit_cursor_ = 0;

  qreal line_height_ = 1, ascent_ = 0, tab_width_ = 8, byte_width_ = 1;
  mutable std::vector<qreal> advances_;  // per UTF-16 unit; < 0 not yet measured
  mutable LineCheckpoints checkpoints_;

  QBasicTimer blink_;
  bool caret_shown_ = false;
  QPoint press_pos_;
  bool press_in_selection_ = false;
  bool selecting_ = false;
  size_t drop_pos_ = size_t(-1);
  bool dropped_here_ = false;      // a drag of ours ended in this view
  bool scroll_pending_ = false;    // scroll bars to be fitted to the text
  int64_t scroll_x_ = 0;           // pixels scrolled sideways
  SidewaysRange sideways_;
  bool setting_scroll_ = false;    // the view moves the scroll bar itself
  QFont font_;                     // the widget font, drawn without kerning or shaping
  QFont small_font_;               // for the byte values in placeholder boxes
};
