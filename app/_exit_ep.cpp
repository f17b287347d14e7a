// The main window was closed: end the program, or, when the user declines
// to lose unsaved text, bring the window back on the next timer tick.
#include <cstdlib>

#include "WSCfunctionRegister.h"
#include "WSCmessageDialog.h"
#include "WSDtimer.h"
#include "_procedures.h"

namespace {
WSCfunctionRegister op("exit_ep", exit_ep);
}

void delayproc(unsigned char, void* data) { static_cast<WSCbase*>(data)->setVisible(1); }

void exit_ep(WSCbase* object) {
  if (text_update == 0 || text_update == 2) std::exit(0);
  WSCmessageDialog* question = WSGIappMessageDialog();
  question->setProperty(_WSNtitleString(), WSCvariant("確認"));
  question->setProperty(_WSNwidth(), WSCvariant(420));
  question->setProperty(_WSNheight(), WSCvariant(100));
  question->setProperty(_WSNdefaultPosition(), WSCvariant(1));
  question->setProperty(_WSNlabelString(), WSCvariant("編集中のテキストデータが存在します！このまま終了しますか？"));
  question->setProperty(_WSNno(), WSCvariant(0));
  question->setProperty(_WSNokString(), WSCvariant("はい"));
  question->setProperty(_WSNcancelString(), WSCvariant("いいえ"));
  if (question->popup() == 1) std::exit(0);
  WSGIappTimer()->addTriggerProc(delayproc, 1, object);
}
