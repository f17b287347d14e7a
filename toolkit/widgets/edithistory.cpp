#include "edithistory.h"

#include <utility>

namespace {

// The step done: each splice in the order made.
EditHistory::Change forward(const EditHistory::Step& step) {
  EditHistory::Change change{{}, step.after};
  for (const EditHistory::Splice& s : step.splices) change.splices.push_back({s.at, s.removed.size(), s.inserted});
  return change;
}

// The step undone: each splice taken back, the last first.
EditHistory::Change backward(const EditHistory::Step& step) {
  EditHistory::Change change{{}, step.before};
  for (auto it = step.splices.rbegin(); it != step.splices.rend(); ++it)
    change.splices.push_back({it->at, it->inserted.size(), it->removed});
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

EditHistory::Change EditHistory::record(Step step, Kind kind) {
  std::vector<Splice> changing;
  for (Splice& s : step.splices)
    if (s.removed != s.inserted) changing.push_back(std::move(s));
  step.splices = std::move(changing);
  if (step.splices.empty()) {
    run_open_ = false;
    return Change{{}, step.after};
  }
  redo_.clear();
  if (joinsRun(step, kind)) {
    Step& run = undo_.back();
    std::string& inserted = run.splices.front().inserted;
    const Splice& typed = step.splices.front();
    inserted += typed.inserted;
    run.after = step.after;
    return Change{{{typed.at, 0, std::string_view(inserted).substr(inserted.size() - typed.inserted.size())}},
                  run.after};
  }
  undo_.push_back(std::move(step));
  run_open_ = kind == Kind::Typed;
  return forward(undo_.back());
}

EditHistory::Change EditHistory::undo() {
  run_open_ = false;
  if (undo_.empty()) return Change{};
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
  return backward(redo_.back());
}

EditHistory::Change EditHistory::redo() {
  run_open_ = false;
  if (redo_.empty()) return Change{};
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
  return forward(undo_.back());
}

void EditHistory::clear() {
  undo_.clear();
  redo_.clear();
  run_open_ = false;
}
