// The editor's undo history on its own: which edits join a step, the order a step's splices
// are undone and done again in, and the caret and selection each returns. A plain string
// stands for the text; every change the history returns is applied to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "edithistory.h"

namespace {

using Kind = EditHistory::Kind;
using Selection = EditHistory::Selection;

// Keeps the text, the selection and the history side by side, so each test checks the text that
// the returned changes produce rather than anything the history holds itself.
struct Doc {
  std::string text;
  Selection sel{0, 0};
  EditHistory history;

  void apply(const EditHistory::Change& c) {
    for (const EditHistory::Piece& p : c.splices) {
      // Splices apply in order, each counted in the text the earlier ones left: "0123456789" with
      // {2,"23","ab"}, {2,"ab","AB\n"}, {5,"45",""} goes to "01ab456789", "01AB\n456789", then
      // "01AB\n6789". A failed ASSERT returns from apply, so the selection is then left as it was.
      ASSERT_LE(p.at + p.removed, text.size());
      text.replace(p.at, p.removed, p.inserted.data(), p.inserted.size());
    }
    // The selection is taken whole from the change once every splice is in, never worked out from
    // the splices.
    sel = c.selection;
  }
  // Replaces [from, to) by bytes; the caret goes after them.
  void edit(size_t from, size_t to, const std::string& bytes, Kind kind) {
    // The caret lands after the inserted bytes: typing "J" over [1, 5) of "hello" gives end 2.
    const size_t end = from + bytes.size();
    // The removed bytes are read before apply changes the text, so the step's removed part matches
    // what is actually replaced.
    apply(history.record({{{from, text.substr(from, to - from), bytes}}, sel, {end, end}}, kind));
  }
  void type(const std::string& bytes) {
    // Typing replaces the selection whichever end the caret is at: a selection {3, 0} becomes
    // edit(0, 3, ...).
    edit(std::min(sel.caret, sel.anchor), std::max(sel.caret, sel.anchor), bytes, Kind::Typed);
  }
  void moveTo(size_t at) {
    sel = {at, at};
    // Breaking the run makes the next typed edit start a new step, even when the caret did not
    // move.
    history.breakRun();
  }
  // Every undo's text, to the first.
  std::vector<std::string> undoAll() {
    std::vector<std::string> texts;
    // The result runs from the latest step back to the first, and its last entry is the text from
    // before the first recorded step.
    while (history.canUndo()) {
      apply(history.undo());
      texts.push_back(text);
    }
    return texts;
  }
};

// ---- which edits join a step ---------------------------------------------------------------

struct JoinCase {
  const char* name;
  const char* start;
  void (*edits)(Doc&);
  // One entry per step, so its size is the number of steps the edits made.
  std::vector<std::string> undone;  // the text after each undo
};
// Lets gtest print a failing case by its name rather than by its raw fields.
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class Joining : public ::testing::TestWithParam<JoinCase> {};

TEST_P(Joining, EachStepUndoesAsAWhole) {
  const JoinCase& c = GetParam();
  Doc d;
  d.text = c.start;
  c.edits(d);
  const std::string last = d.text;
  EXPECT_EQ(d.undoAll(), c.undone);
  while (d.history.canRedo()) d.apply(d.history.redo());
  EXPECT_EQ(d.text, last);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Joining,
    ::testing::Values(
        JoinCase{"TypedCharactersAreOneStep", "", [](Doc& d) { d.type("a"), d.type("b"), d.type("\x93\xfa"); },
                 {""}},
        JoinCase{"ReturnEndsTheRunItJoins", "",
                 [](Doc& d) { d.type("a"), d.type("\n"), d.type("b"), d.type("c"); }, {"a\n", ""}},
        JoinCase{"TabGoesOnWithTheRun", "", [](Doc& d) { d.type("a"), d.type("\t"), d.type("b"); }, {""}},
        JoinCase{"APasteIsAStepAndEndsTheRun", "",
                 [](Doc& d) {
                   d.type("a");
                   d.edit(1, 1, "XY", Kind::Other);
                   d.type("b");
                 },
                 {"aXY", "a", ""}},
        JoinCase{"ADropIsAStepOfItsOwn", "z",
                 [](Doc& d) {
                   d.moveTo(1);
                   d.type("a");
                   // The drop selects what came in (caret 1, anchor 0) and is recorded as Other,
                   // so it joins neither the typing before it nor the typing after it.
                   d.apply(d.history.record({{{0, "", "D"}}, d.sel, {1, 0}}, Kind::Other));
                   d.moveTo(3);
                   d.type("b");
                 },
                 {"Dza", "za", "z"}},
        JoinCase{"CutAndDeleteAreStepsOfTheirOwn", "abcd",
                 [](Doc& d) {
                   d.moveTo(4);
                   // Adjacent Other edits are never merged, which gives one undo for each of these
                   // three edits.
                   d.edit(3, 4, "", Kind::Other);  // Backspace
                   d.edit(2, 3, "", Kind::Other);
                   d.edit(0, 1, "", Kind::Other);  // a cut
                   d.moveTo(1);
                   d.type("x");
                 },
                 {"b", "ab", "abc", "abcd"}},
        JoinCase{"ACaretMoveEndsTheRun", "",
                 [](Doc& d) {
                   d.type("a");
                   d.moveTo(1);  // by key or mouse, even to where it was
                   d.type("b");
                 },
                 {"a", ""}},
        JoinCase{"TypingElsewhereStartsAStep", "", [](Doc& d) { d.type("a"), d.sel = {0, 0}, d.type("b"); },
                 {"a", ""}},
        JoinCase{"TypingOverASelectionGoesOnAsOneStep", "xyz",
                 [](Doc& d) {
                   // Caret 3 and anchor 0 select all of "xyz". "a" replaces it and "b" joins, so a
                   // single undo brings "xyz" back.
                   d.sel = {3, 0};
                   d.type("a");
                   d.type("b");
                 },
                 {"xyz"}},
        JoinCase{"AnInputMethodReplacingCharactersStartsAStep", "xy",
                 [](Doc& d) {
                   d.type("a");
                   d.type("b");
                   // A Typed edit that removes bytes starts its own step: with "abxy" and the
                   // caret at 2, this one takes out "x" and puts two bytes in its place.
                   d.edit(2, 3, "\x93\xf1", Kind::Typed);  // the character after the caret
                   d.edit(1, 2, "\x93\xf1", Kind::Typed);  // the one before it
                 },
                 {"ab\x93\xf1y", "abxy", "xy"}},
        JoinCase{"AnEditThatChangesNothingEndsTheRun", "",
                 [](Doc& d) {
                   d.type("a");
                   // The edit is not recorded, yet it still keeps "a" and "b" from joining.
                   d.edit(0, 1, "a", Kind::Other);  // pasted over itself
                   d.type("b");
                 },
                 {"a", ""}},
        JoinCase{"UndoAndRedoEndTheRun", "",
                 [](Doc& d) {
                   d.type("a");
                   d.apply(d.history.undo());
                   d.apply(d.history.redo());
                   d.type("b");
                 },
                 {"a", ""}}),
    [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

TEST(EditHistory, AJoinedCharacterAppliesOnlyItself) {
  EditHistory h;
  // The first record starts the run that the next typed edit joins.
  h.record({{{0, "", "ab"}}, {0, 0}, {2, 2}}, Kind::Typed);
  // Although the step now covers both edits, record returns only the splice to apply now, not the
  // joined step.
  const EditHistory::Change c = h.record({{{2, "", "\x93\xfa"}}, {2, 2}, {4, 4}}, Kind::Typed);
  ASSERT_EQ(c.splices.size(), 1u);
  EXPECT_EQ(c.splices[0].at, 2u);
  EXPECT_EQ(c.splices[0].removed, 0u);
  EXPECT_EQ(std::string(c.splices[0].inserted), "\x93\xfa");
  EXPECT_EQ(c.selection, (Selection{4, 4}));
}

TEST(EditHistory, AnEditThatChangesNothingIsNotRecorded) {
  EditHistory h;
  // The removed bytes equal the inserted ones, so nothing enters the history, but the selection is
  // still returned for the caller to set.
  const EditHistory::Change c = h.record({{{0, "ab", "ab"}}, {0, 2}, {2, 2}}, Kind::Other);
  EXPECT_FALSE(c.changesText());
  EXPECT_EQ(c.selection, (Selection{2, 2}));
  EXPECT_FALSE(h.canUndo());
}

TEST(EditHistory, ANewEditDropsWhatCouldBeRedone) {
  Doc d;
  d.type("a");
  d.moveTo(1);
  // Typed after moveTo, so "b" is a step of its own that undo can take alone.
  d.type("b");
  d.apply(d.history.undo());
  ASSERT_TRUE(d.history.canRedo());
  // The new step drops the undone "b", so undoAll then returns "a" (after undoing "c") and "".
  d.type("c");
  EXPECT_FALSE(d.history.canRedo());
  EXPECT_EQ(d.undoAll(), (std::vector<std::string>{"a", ""}));
}

// ---- steps of several splices, and the selection --------------------------------------------

struct StepCase {
  const char* name;
  const char* start;
  // The splices in the order they are done, together with the selections before and after.
  EditHistory::Step step;
  const char* done;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class Stepping : public ::testing::TestWithParam<StepCase> {};

TEST_P(Stepping, UndoTakesTheSplicesBackLastFirstAndRedoDoesThemAgain) {
  const StepCase& c = GetParam();
  Doc d;
  d.text = c.start;
  d.sel = c.step.before;
  d.apply(d.history.record(c.step, Kind::Other));
  EXPECT_EQ(d.text, c.done);
  EXPECT_EQ(d.sel, c.step.after);
  // Undo must reverse the splices last to first, because each splice's at is counted in the text
  // the earlier ones left.
  d.apply(d.history.undo());
  EXPECT_EQ(d.text, c.start);
  EXPECT_EQ(d.sel, c.step.before);
  d.apply(d.history.redo());
  EXPECT_EQ(d.text, c.done);
  EXPECT_EQ(d.sel, c.step.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stepping,
    ::testing::Values(
        // A selection dragged to the right: taken out, then put in where it falls.
        StepCase{"MoveToTheRight", "abcXYZ", {{{0, "abc", ""}, {3, "", "abc"}}, {3, 0}, {6, 3}}, "XYZabc"},
        // Dragged to the left: put in first, then taken out after what went in.
        StepCase{"MoveToTheLeft", "XYZabc", {{{0, "", "abc"}, {6, "abc", ""}}, {6, 3}, {3, 0}}, "abcXYZ"},
        StepCase{"SplicesThatTouchEachOther", "0123456789",
                 {{{2, "23", "ab"}, {2, "ab", "AB\n"}, {5, "45", ""}}, {4, 2}, {5, 5}}, "01AB\n6789"},
        StepCase{"ADropFromElsewhereSelectsWhatCameIn", "ab\ncd", {{{4, "", "\x93\xfa"}}, {1, 0}, {6, 4}},
                 "ab\nc\x93\xfa" "d"}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST(EditHistory, UndoGivesBackTheSelectionBeforeATypedRun) {
  Doc d;
  d.text = "hello";
  // Caret 5, anchor 1. "J" turns "hello" into "hJ" with the selection {2, 2}, then "!" joins it to
  // give "hJ!" at {3, 3}.
  d.sel = {5, 1};  // "ello" selected from the end
  d.type("J");
  d.type("!");
  EXPECT_EQ(d.text, "hJ!");
  EXPECT_EQ(d.sel, (Selection{3, 3}));
  d.apply(d.history.undo());
  EXPECT_EQ(d.text, "hello");
  // Undoing the joined run gives back the selection from before its first edit, not the one before
  // "!".
  EXPECT_EQ(d.sel, (Selection{5, 1}));
  d.apply(d.history.redo());
  EXPECT_EQ(d.sel, (Selection{3, 3}));
}

TEST(EditHistory, ClearForgetsEveryStepAndTheRun) {
  Doc d;
  d.type("a");
  // Clearing also ends the run, so "b" starts a fresh step instead of joining "a", which is gone.
  d.history.clear();
  EXPECT_FALSE(d.history.canUndo());
  d.type("b");
  EXPECT_EQ(d.undoAll(), (std::vector<std::string>{"a"}));
}

}  // namespace
