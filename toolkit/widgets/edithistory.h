// The editor's undo history, apart from any widget: steps made of splices, with the caret and
// anchor before and after each step. The view applies an edit, records it here, and for undo
// and redo applies what the history returns.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class EditHistory {
 public:
  // One replacement of bytes [at, at + removed.size()) by inserted.
  struct Splice {
    size_t at;
    std::string removed, inserted;
  };
  struct Selection {
    size_t caret, anchor;
    bool operator==(const Selection& o) const { return caret == o.caret && anchor == o.anchor; }
  };
  // One step: its splices in the order they were made.
  struct Step {
    std::vector<Splice> splices;
    Selection before, after;
  };
  // Typed characters (Return and Tab included) may join the run of typed characters before them;
  // every other edit is a step of its own.
  enum class Kind { Typed, Other };

  // What the view applies: replace bytes [at, at + removed) by inserted, in order, then put the
  // caret and anchor where selection says. The views stay valid until the history changes.
  struct Piece {
    size_t at, removed;
    std::string_view inserted;
    std::string_view taken;  // the bytes it removes: what takes it back
  };
  struct Change {
    std::vector<Piece> splices;
    Selection selection;
    bool changesText() const { return !splices.empty(); }
  };

  // Records an edit; splices that change nothing are left out. Returns what to apply: the
  // splices that change the text (none when nothing changes, and then nothing is recorded) and
  // the selection after it. Clears what could be redone once the text changes.
  // Each of record, undo and redo changes nothing when it throws (std::bad_alloc); record then
  // leaves the step as it was given.
  Change record(Step&& step, Kind kind);
  Change record(const Step& step, Kind kind) { return record(Step(step), kind); }
  // The next typed character starts a step of its own (the caret moved, for one).
  void breakRun() { run_open_ = false; }
  // The last step undone, or the last undone step done again. Nothing to apply when there is
  // none.
  Change undo();
  Change redo();
  // Takes back the last undo or redo, whose change could not be applied: the history is as
  // before it. Allocates nothing.
  void cancelUndo();
  void cancelRedo();
  void clear();

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }

 private:
  bool joinsRun(const Step& step, Kind kind) const;

  std::vector<Step> undo_, redo_;
  bool run_open_ = false;  // the last step is a typed run the next typed character may join
  bool run_was_open_ = false;  // run_open_ before the last undo or redo
};
