/*
 * Shows the application's shared message dialog with an out-of-memory note naming what failed. It
 * then puts back the dialog's earlier settings, so other users of the dialog see them unchanged.
 */
#include "noroom_qt.h"

#include <string>
#include <utility>

#include "WSCmessageDialog.h"
#include "WSNames.h"
#include "sjiscodec_qt.h"

void WSQtellNoRoom(const QString& failed) {
  std::string message;
  // The message is encoded to Shift_JIS first. If encoding fails, nothing is shown and the dialog
  // is left untouched.
  if (!sjis::encode(QString::fromUtf8("メモリが足りないため、%1！").arg(failed), message)) return;
  WSCmessageDialog* dialog = WSGIappMessageDialog();
  // What others set on the shared dialog comes back after.
  const char* const kept[] = {_WSNtitleString(), _WSNwidth(), _WSNheight(), _WSNdefaultPosition(),
                              _WSNlabelString(), _WSNok(),    _WSNno(),     _WSNcancelString()};
  std::pair<const char*, WSCvariant> before[std::size(kept)];
  // All eight current values are saved before any is changed, and the last loop restores them once
  // popup returns.
  for (size_t i = 0; i < std::size(kept); ++i) before[i] = {kept[i], dialog->getProperty(kept[i])};
  std::string title;
  sjis::encode(QString::fromUtf8("エラー"), title);
  std::string close;
  sjis::encode(QString::fromUtf8("閉じる"), close);
  dialog->setProperty(_WSNtitleString(), WSCvariant(title.c_str()));
  dialog->setProperty(_WSNwidth(), WSCvariant(420));
  dialog->setProperty(_WSNheight(), WSCvariant(100));
  dialog->setProperty(_WSNdefaultPosition(), WSCvariant(1));
  dialog->setProperty(_WSNlabelString(), WSCvariant(message.c_str()));
  dialog->setProperty(_WSNok(), WSCvariant(0));
  dialog->setProperty(_WSNno(), WSCvariant(0));
  dialog->setProperty(_WSNcancelString(), WSCvariant(close.c_str()));
  dialog->popup();
  for (const auto& [name, value] : before) dialog->setProperty(name, value);
}
