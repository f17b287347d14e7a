// Every allocation of an edit in the editor may fail: a paste, an undo, a
// redo, a cut or a delete that runs out of memory at any of them leaves the
// text, the caret, the selection and the history as they were and says so;
// else it is done whole.

#include <QClipboard>
#include <QMimeData>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "apphelpers.h"
#include "failing_new.h"


namespace apptest {
namespace {

struct Seen {
  std::string text;
  size_t caret, anchor;
  bool canUndo, canRedo;
  bool operator==(const Seen& o) const {
    return text == o.text && caret == o.caret && anchor == o.anchor && canUndo == o.canUndo && canRedo == o.canRedo;
  }
};
void PrintTo(const Seen& s, std::ostream* os) {
  *os << ::testing::PrintToString(s.text) << " caret " << s.caret << " anchor " << s.anchor << " undo " << s.canUndo
      << " redo " << s.canRedo;
}
Seen seen() {
  WSQtextView* v = editorView();
  return {editorBytes(), v->cursorPosition(), v->anchorPosition(), v->canUndo(), v->canRedo()};
}

struct EditCase {
  const char* name;
  const char* message;
  std::function<void(WSQtextView*)> edit;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class AppEditMemory : public AppTest, public ::testing::WithParamInterface<EditCase> {
 protected:
  // A document with a history: typed text, a paste, one step undone, and a selection.
  void prepare() {
    newtext_000->setProperty(_WSNlabelString(), WSCvariant("first line\nsecond line\n"));
    WSQtextView* v = editorView();
    v->setCursorPosition(5);
    typeIntoEditor("abc");
    auto* mime = new QMimeData;
    mime->setData("application/x-velquist-shift-jis", QByteArray("\x93\xfa\x96\x7b PASTED\n", 12));
    QGuiApplication::clipboard()->setMimeData(mime);
    v->setCursorPosition(20);
    v->paste();
    typeIntoEditor("xyz");
    v->undo();
    v->setCursorPosition(2);
    v->setCursorPosition(14, true);
  }
};

TEST_P(AppEditMemory, FailsWithNothingChangedOrIsDoneWhole) {
  const EditCase& c = GetParam();
  prepare();
  c.edit(editorView());
  const Seen done = seen();
  int failures = 0;
  for (long n = 0;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    prepare();
    const Seen before = seen();
    answerNext(u8"閉じる");
    failingNew::failAt(n);
    c.edit(editorView());
    if (failingNew::stillArmed()) {
      answers().queue.clear();
      EXPECT_EQ(seen(), done);
      break;
    }
    ++failures;
    answers().queue.clear();
    if (seen() == done) continue;  // failed after the edit was made: in what follows it
    ASSERT_FALSE(answeredDialogs().empty()) << "no message";
    EXPECT_TRUE(answeredDialogs().back().shows(c.message));
    answers().answered.clear();
    EXPECT_EQ(seen(), before);
    // And the edit can be made afterwards, to the same result.
    c.edit(editorView());
    EXPECT_EQ(seen(), done);
    ASSERT_LT(n, 10000);
  }
  EXPECT_GT(failures, 0) << "the edit allocates nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Edits, AppEditMemory,
    ::testing::Values(EditCase{"Paste", u8"メモリが足りないため、貼り付けできませんでした！", [](WSQtextView* v) { v->paste(); }},
                      EditCase{"Undo", u8"メモリが足りないため、元に戻せませんでした！", [](WSQtextView* v) { v->undo(); }},
                      EditCase{"Redo", u8"メモリが足りないため、やり直せませんでした！", [](WSQtextView* v) { v->redo(); }},
                      EditCase{"Cut", u8"メモリが足りないため、切り取りできませんでした！", [](WSQtextView* v) { v->cut(); }},
                      EditCase{"Delete", u8"メモリが足りないため、削除できませんでした！",
                               [](WSQtextView* v) { v->deleteSelection(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apptest
