/*
 * Starts the toolkit. WSGFdeviceInitialize makes the single device and queues the icon handler
 * first. _win_main then brings up Qt, runs the queued start-up handlers in order and enters the
 * event loop. A handler registered before initialisation waits in the queue; one registered after
 * it runs at once.
 */
#include "WSDappDev.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <functional>
#include <vector>

#include "WSDtimer.h"
#include "fonts_qt.h"
#include "images_qt.h"
#include "winmain.h"

namespace {

std::vector<std::function<void()>>& initQueue() {
  // Built on first use, so handlers queued from static constructors find it whatever the order of
  // static initialisation.
  static auto* queue = new std::vector<std::function<void()>>;
  return *queue;
}

WSDappDev*& appDev() {
  static WSDappDev* dev = nullptr;
  return dev;
}

// The toolkit's own start-up work, first in the queue: the application's icon.
void toolkitInitHandler() {
  QApplication::setWindowIcon(WSQappIcon());
}

// Qt's own texts (the input fields' context menu, standard buttons) in
// Japanese, from the translations installed with Qt.
void loadQtTranslations() {
  // Parented to the application, which then owns it; it is freed here if loading fails.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  else
    delete translator;
}

void queueOrRun(std::function<void()> handler) {
  WSDappDev* dev = WSGIappDev();
  if (dev && dev->isInitialized())
    handler();
  else
    initQueue().push_back(std::move(handler));
}

}  // namespace

void WSGFdeviceInitialize() {
  // A second call keeps the first device and queues no second icon handler.
  if (appDev()) return;
  appDev() = new WSDappDev;
  WSDappDev::setInitHandler(toolkitInitHandler);
}

WSDappDev* WSGIappDev() { return appDev(); }

WSClocaleSet* WSGIappLocaleSet() {
  static auto* locale = new WSClocaleSet;
  return locale;
}

void WSDappDev::setInitHandler(void (*handler)()) {
  if (handler) queueOrRun(handler);
}

void WSDappDev::setInitHandler(WSCbase* (*handler)()) {
  // The object the handler returns is dropped.
  if (handler) queueOrRun([handler] { handler(); });
}

void WSDappDev::execInitHandler() {
  // A handler may queue more (it then runs at once, the device being up).
  std::vector<std::function<void()>> queue;
  // Swapping empties the shared queue before any handler runs, so a later call finds nothing to
  // run again.
  queue.swap(initQueue());
  for (auto& handler : queue) handler();
}

void WSDappDev::setInstanceName(const char* name) { instance_name_ = name ? name : ""; }

void WSDappDev::initialize() {
  if (initialized_) return;
  if (!QApplication::instance()) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    new QApplication(WPargc(), WPargv());
  }
  // Closing the last window does not end the event loop.
  QApplication::setQuitOnLastWindowClosed(false);
  WSQapplyApplicationFont();
  loadQtTranslations();
  WSGIappTimer()->start();
  initialized_ = true;
}

long _win_main(void*, void*, char*, int) {
  WSGFdeviceInitialize();
  WSDappDev* dev = WSGIappDev();
  dev->initialize();
  WSDappDev::execInitHandler();
  QApplication::exec();
  return 0;
}
