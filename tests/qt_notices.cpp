// Drops the notices that Qt's offscreen platform prints by design (on every
// raise of a window, on every popup menu); every other message goes on to
// the handler that was there before. Linked into the test and benchmark
// programs, where it installs itself before main() runs.
#include <QString>
#include <QtGlobal>

namespace {

QtMessageHandler nextHandler = nullptr;

bool isExpectedNotice(QtMsgType type, const QString& message) {
  static const char* const notices[] = {
      "This plugin does not support raise()",
      "This plugin does not support grabbing the keyboard",
  };
  if (type != QtWarningMsg) return false;
  for (const char* notice : notices)
    if (message == QLatin1String(notice)) return true;
  return false;
}

void filterNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (isExpectedNotice(type, message)) return;
  nextHandler(type, context, message);
}

[[maybe_unused]] const bool installed = [] {
  nextHandler = qInstallMessageHandler(filterNotices);
  return true;
}();

}  // namespace
