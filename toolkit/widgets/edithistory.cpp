#include "edithistory.h"

#include <algorithm>
#include <utility>

namespace {

// Room for one more step, so that the push that follows cannot fail.
void roomForOne(std::vector<EditHistory::Step>& steps) {
  if (steps.size() == steps.capacity()) steps.reserve(std::max<size_t>(16, 2 * steps.size()));
}

// The step done: each splice in the order made.
EditHistory::Change forward(const EditHistory::Step& step) {
  EditHistory::Change change{{}, step.after};
  change.splices.reserve(step.splices.size());
  for (const EditHistory::Splice& s : step.splices)
    change.splices.push_back({s.at, s.removed.size(), s.inserted, s.removed});
  return change;
}

// The step undone: each splice taken back, the last first.
EditHistory::Change backward(const EditHistory::Step& step) {
  EditHistory::Change change{{}, step.before};
  change.splices.reserve(step.splices.size());
  for (auto it = step.splices.rbegin(); it != step.splices.rend(); ++it)
    change.splices.push_back({it->at, it->inserted.size(), it->removed, it->inserted});
  return change;
}

}  // namespace

bool EditHistory::joinsRun(const Step& step, Kind kind) const {
  if (kind != Kind::Typed || !run_open_ || undo_.empty() || step.splices.size() != 1) return false;
  const Splice& typed = step.splices.front();
  const Splice& run = undo_.back().splices.front();
  // A typed character goes on from the run's end; a line break ends a run.
  return typed.removed.empty() && typed.at == run.at + run.inserted.size() &&
         (run.inserted.empty() || run.inserted.back() != '\n');
}

// Whatever may fail is done before anything changes; the step's strings move last.
EditHistory::Change EditHistory::record(Step&& step, Kind kind) {
  size_t changing = 0;
  for (const Splice& s : step.splices) changing += s.removed != s.inserted;
  if (changing == 0) {
    run_open_ = false;
    return Change{{}, step.after};
  }
  if (joinsRun(step, kind)) {
    Step& run = undo_.back();
    std::string& inserted = run.splices.front().inserted;
    const Splice& typed = step.splices.front();
    Change change{{}, step.after};
    change.splices.reserve(1);
    inserted += typed.inserted;
    redo_.clear();
    run.after = step.after;
    change.splices.push_back({typed.at, 0, std::string_view(inserted).substr(inserted.size() - typed.inserted.size()), {}});
    return change;
  }
  Step kept{{}, step.before, step.after};
  kept.splices.reserve(changing);
  roomForOne(undo_);
  Change change{{}, step.after};
  change.splices.reserve(changing);
  for (Splice& s : step.splices)
    if (s.removed != s.inserted) kept.splices.push_back(std::move(s));
  redo_.clear();
  undo_.push_back(std::move(kept));  // the strings stay where they are: the views below hold
  run_open_ = kind == Kind::Typed;
  for (const Splice& s : undo_.back().splices) change.splices.push_back({s.at, s.removed.size(), s.inserted, s.removed});
  return change;
}

EditHistory::Change EditHistory::undo() {
  if (undo_.empty()) {
    run_open_ = false;
    return Change{};
  }
  roomForOne(redo_);
  Change change = backward(undo_.back());  // views into strings that stay put when the step moves
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  run_was_open_ = run_open_;
  run_open_ = false;
  return change;
}

EditHistory::Change EditHistory::redo() {
  if (redo_.empty()) {
    run_open_ = false;
    return Change{};
  }
  roomForOne(undo_);
  Change change = forward(redo_.back());
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  run_was_open_ = run_open_;
  run_open_ = false;
  return change;
}

// The step goes back where it came from, into room it left.
void EditHistory::cancelUndo() {
  if (redo_.empty()) return;
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  run_open_ = run_was_open_;
}

void EditHistory::cancelRedo() {
  if (undo_.empty()) return;
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  run_open_ = run_was_open_;
}

void EditHistory::clear() {
  undo_.clear();
  redo_.clear();
  run_open_ = false;
}
