// Exit and closing the main window: when the program ends at once, when it
// asks, and the window coming back after a declined close; the help dialogs.

#include "textview_qt.h"
#include <algorithm>
#include <cstring>
#include <string>

#include "WSDtimer.h"
#include "apphelpers.h"

// _explanation1: the usage text as the program holds it.
const char* usage_text();

namespace apptest {
namespace {

using AppExit = AppTest;
using AppExitDeathTest = AppTest;

// Each EXPECT_EXIT runs its statement in a child process while the parent goes on. The second case
// types text but sets text_update to 0, so the exit follows that flag, not whether the editor
// holds text.
TEST_F(AppExitDeathTest, ExitEndsAtOnceWhenNothingIsUnsaved) {
  EXPECT_EXIT(exit1(newpull_000), ::testing::ExitedWithCode(0), "");
  typeIntoEditor("x");
  text_update = 0;
  EXPECT_EXIT(newpull_000->execProcedureByName("exit1"), ::testing::ExitedWithCode(0), "");
}

// With text_update 1, exit1 asks first, and the queued はい lets it end with code 0.
TEST_F(AppExitDeathTest, ExitOfAnEditedDocumentEndsAfterYes) {
  typeIntoEditor("x");
  text_update = 1;
  EXPECT_EXIT(
      {
        answerNext(u8"はい");
        newpull_000->execProcedureByName("exit1");
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(AppExitDeathTest, ClosingTheWindowEnds) {
  typeIntoEditor("x");
  text_update = 0;
  // Closing the window keeps the same rule: with flag 0 there is no question, and with 3 it ends
  // after はい.
  EXPECT_EXIT(WSQwidget(newwin000)->close(), ::testing::ExitedWithCode(0), "");
  text_update = 3;
  EXPECT_EXIT(
      {
        answerNext(u8"はい");
        WSQwidget(newwin000)->close();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(AppExit, DeclinedExitChangesNothing) {
  typeIntoEditor("keep");
  answerNext(u8"いいえ");
  newpull_000->execProcedureByName("exit1");
  // The close box answers the second question, as いいえ answered the first; neither ends the program
  // or clears the text.
  answerCloseBox();
  newpull_000->execProcedureByName("exit1");
  ASSERT_EQ(answeredDialogs().size(), 2u);
  EXPECT_TRUE(wasAnswered(0, newmess_005));
  EXPECT_TRUE(WSQwidget(newwin000)->isVisible());
  EXPECT_EQ(editorBytes(), "keep");
  // Typing into the fresh editor gave state 3, and both refusals keep it.
  EXPECT_EQ(text_update, 3);
}

TEST_F(AppExit, DeclinedCloseBringsTheWindowBackAsItWas) {
  typeIntoEditor("keep");
  typeIntoField(newvifi_000, "k");
  typeIntoField(newvifi_001, "p");
  QWidget* win = WSQwidget(newwin000);
  const char* question = u8"編集中のテキストデータが存在します！このまま終了しますか？";
  for (int round = 0; round < 2; ++round) {
    if (round == 0)
      answerNext(u8"いいえ");
    else
      answerCloseBox();
    win->close();
    ASSERT_EQ(answeredDialogs().size(), static_cast<size_t>(round + 1));
    EXPECT_TRUE(answeredDialogs()[round].shows(question)) << round;
    EXPECT_EQ(answeredDialogs()[round].title, QString::fromUtf8(u8"確認")) << round;
    // After a declined close the window is hidden; it shows again only once the application timer
    // ticks and the queued events run.
    EXPECT_FALSE(win->isVisible()) << round;
    WSGIappTimer()->tick();
    QCoreApplication::processEvents();
    EXPECT_TRUE(win->isVisible()) << round;
    EXPECT_EQ(editorBytes(), "keep");
    EXPECT_EQ(editorView()->shownText(), QStringLiteral("keep"));
    EXPECT_EQ(textOf(newvifi_000), "k");
    EXPECT_EQ(fieldEdit(newvifi_001)->text(), QStringLiteral("p"));
    // The button stays enabled because the text and both fields still hold their values.
    EXPECT_EQ(numberOf(newvbtn_000, _WSNdet()), 1);
    EXPECT_EQ(titleBytes(), "Velquist");
    EXPECT_EQ(text_update, 3);
  }
}

// ---- help --------------------------------------------------------------------

TEST_F(AppExit, UsageTextShownInTheUsageDialog) {
  const char* usage = usage_text();
  // The usage text is held with LF line ends only.
  EXPECT_EQ(std::strchr(usage, '\r'), nullptr);
  // Shown twice, to check that a second opening gives the same text.
  for (int round = 0; round < 2; ++round) {
    answerNext(u8"閉じる");
    newpull_001->execProcedureByName("explanation1");
    EXPECT_EQ(textOf(newtext_001), std::string(usage)) << round;
    WSQtextView* view = editorView(newtext_001);
    EXPECT_EQ(view->shownText(), sjis::decode(usage, std::strlen(usage)));
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_TRUE(view->shownText().startsWith(QString::fromUtf8(u8"【操作手順】\n\n<1> ")));
  }
  EXPECT_TRUE(wasAnswered(0, newdial_000));
  EXPECT_EQ(answeredDialogs()[0].title, QString::fromUtf8(u8"使用説明"));
  // Showing help leaves the fresh document's state 2 and the plain title.
  EXPECT_EQ(text_update, 2);
  EXPECT_EQ(titleBytes(), "Velquist");
}

// The usage text wraps where Japanese and Latin text may break: no row ends
// in an opening bracket, none starts with a closing one, 、 or 。; at the
// dialog's size and narrower.
TEST_F(AppExit, UsageTextWrapsOnlyWhereALineMayBreak) {
  const QString usage = sjis::decode(usage_text(), std::strlen(usage_text()));
  answerWith([&](QDialog* d) {
    WSQtextView* view = editorView(newtext_001);
    for (int width : {560, 420, 300}) {
      SCOPED_TRACE(width);
      d->resize(width, d->height());
      QCoreApplication::processEvents();
      int softBreaks = 0;
      // at is the index in usage where the next row must start; each row is checked against that
      // slice.
      qsizetype at = 0;
      QString previous;
      for (size_t row = 0; row < view->rowCount(); ++row) {
        const QString text = view->rowText(row);
        ASSERT_EQ(usage.mid(at, text.size()), text) << "row " << row;
        if (!previous.isEmpty()) {
          ++softBreaks;
          const QChar last = previous.back(), next = text.front();
          EXPECT_NE(last.category(), QChar::Punctuation_Open) << previous.toStdString() << " | " << text.toStdString();
          EXPECT_NE(next.category(), QChar::Punctuation_Close) << previous.toStdString() << " | " << text.toStdString();
          EXPECT_FALSE(next == QChar(0x3001) || next == QChar(0x3002))
              << previous.toStdString() << " | " << text.toStdString();
        }
        at += text.size();
        // A row that the text's own line break ends, or one the view wrapped.
        const bool wrapped = at < usage.size() && usage[at] != u'\n';
        previous = wrapped ? text : QString();
        if (!wrapped) ++at;
      }
      // The final row also steps over a line end, so a walk that matched every row ends one past
      // the size.
      EXPECT_EQ(at, usage.size() + 1);
      // More than three soft breaks at each width shows that wrapping really happened.
      EXPECT_GT(softBreaks, 3);
    }
    // The handler closes the dialog through its own button so the procedure returns.
    QTest::mouseClick(buttonLabelled(d, u8"閉じる"), Qt::LeftButton);
  });
  newpull_001->execProcedureByName("explanation1");
  // Resizing and rewrapping the view leave the held bytes as they were.
  EXPECT_EQ(textOf(newtext_001), std::string(usage_text()));
}

TEST_F(AppExit, VersionDialogShowsTheVersionLabel) {
  answerNext(u8"閉じる");
  newpull_001->execProcedureByName("version1");
  ASSERT_EQ(answeredDialogs().size(), 1u);
  EXPECT_TRUE(wasAnswered(0, newdial_001));
  EXPECT_EQ(answeredDialogs()[0].title, QString::fromUtf8(u8"バージョン情報"));
  // The label's bytes, turned into a QString by WSQtext, must match this text exactly.
  EXPECT_EQ(WSQtext(textOf(newvlab_002).c_str()),
            QStringLiteral("Velquist\n\nVersion 2.0\n\n\n(C) The Velquist developers"));
  EXPECT_EQ(text_update, 2);
}

}  // namespace
}  // namespace apptest
