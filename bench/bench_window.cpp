// Open, replace, type and save through the real window on the offscreen
// platform, with the file dialogs answered the way a user answers them.
// Prints "name value unit" lines. Run as "bench_window peak-open FILE" or
// "bench_window peak-replace FILE" it opens FILE (and replaces) in a fresh
// process and prints its memory figures, so that peaks do not mix.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "WSDappDev.h"
#include "_newwin000.h"
#include "_procedures.h"
#include "looks_qt.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

void print(const char* name, double value, const char* unit) {
  std::printf("%s %.*f %s\n", name, value < 10 ? 2 : 1, value, unit);
  std::fflush(stdout);
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench_window: %s\n", what.c_str());
  std::exit(1);
}

// VmRSS or VmHWM of this process, in MB.
double statusMB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t keyLen = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, keyLen, key) == 0 && line.size() > keyLen && line[keyLen] == ':')
      return std::atof(line.c_str() + keyLen + 1) / 1024.0;
  return 0;
}

// Lets the peak start again from the present size (Linux 4.0 and later).
bool resetPeak() {
  FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool ok = std::fputs("5", f) != EOF;
  return std::fclose(f) == 0 && ok;
}

// Shift_JIS text in CR LF lines of 80 bytes, four lines of every five holding
// one "@#@": one match in every 100 bytes. Returns the number of lines.
size_t writeSample(const std::string& path, size_t size) {
  const std::string head = "\x82\xb1\x82\xea\x82\xcd\x83\x65\x83\x58\x83\x67\x82\xc5\x82\xb7\x81\x42";  // これはテストです。
  const std::string tail = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\x82\xc5\x82\xb7\x81\x42";  // 日本語の文章です。
  std::string block;
  for (int i = 0; i < 5; ++i) {
    std::string line = head + (i < 4 ? " @#@ " : "     ") + "sample text 0123456789 ";
    line += tail;
    while (line.size() < 78) line += static_cast<char>('a' + line.size() % 26);
    line += "\r\n";
    block += line;
  }
  std::string text;
  text.reserve(size + block.size());
  while (text.size() + block.size() <= size) text += block;
  while (text.size() + 80 <= size) text.append(block, 0, 80);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
    fail("cannot write " + path);
  return text.size() / 80;
}

QPlainTextEdit* editor() { return static_cast<QPlainTextEdit*>(WSQwidget(newtext_000)); }

QWidget* visibleWindow(const char* title) {
  const QString want = QString::fromUtf8(title);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == want) return w;
  return nullptr;
}

// Runs f on the next event-loop turn in which the window titled `title` is
// shown, that is, inside the nested loop of the dialog's popup.
void whenShown(const char* title, std::function<void(QWidget*)> f, int tries = 20000) {
  QTimer::singleShot(0, [title, f, tries] {
    if (QWidget* w = visibleWindow(title)) {
      f(w);
    } else if (tries > 0) {
      whenShown(title, f, tries - 1);
    } else {
      fail(std::string("the window \"") + title + "\" did not appear");
    }
  });
}

void pressKey(QWidget* target, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

// Answers a file dialog: the path typed into the focused name field, then Enter.
void answerFileDialog(const char* title, const std::string& path) {
  whenShown(title, [path](QWidget* dialog) {
    QLineEdit* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!field || field->window() != dialog) field = dialog->findChild<QLineEdit*>("fileName");
    if (!field) fail("no name field in the file dialog");
    field->setText(QString::fromUtf8(path.c_str()));
    pressKey(field, Qt::Key_Return);
  });
}

// Closes the shown dialog with its labelled button.
void clickButton(QWidget* dialog, const char* label) {
  for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
    if (b->isVisible() && b->text() == QString::fromUtf8(label)) {
      b->click();
      return;
    }
  fail(std::string("no button ") + label);
}

void catchUp(size_t lines) {
  newtext_000->syncView();
  QApplication::processEvents();
  if (static_cast<size_t>(editor()->document()->blockCount()) < lines)
    fail("the view shows " + std::to_string(editor()->document()->blockCount()) + " lines of " +
         std::to_string(lines));
}

// Open through the menu procedure and the file dialog, until the view shows
// every line. Returns ms.
double openFile(const std::string& path, size_t lines) {
  answerFileDialog("ファイルを開く", path);
  const auto t0 = Clock::now();
  open1(nullptr);
  catchUp(lines);
  const double ms = msSince(t0);
  if (text_update != 0) fail("open of " + path + " failed");
  return ms;
}

void setStrings(const char* search, const char* replacement) {
  newvifi_000->setProperty(_WSNlabelString(), WSCvariant(search));
  newvifi_001->setProperty(_WSNlabelString(), WSCvariant(replacement));
}

void clickWidget(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  const QPointF global = w->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// Presses the replace button; ms until the result dialog was shown and,
// after it was closed, the view had caught up.
double replaceOnce(size_t lines, double* untilShown) {
  QWidget* button = WSQwidget(newvbtn_000);
  if (!button->isEnabled()) fail("the replace button is disabled");
  bool shown = false;
  const auto t0 = Clock::now();
  whenShown("処理結果", [&](QWidget* dialog) {
    if (untilShown) *untilShown = msSince(t0);
    shown = true;
    clickButton(dialog, "閉じる");
  });
  clickWidget(button);
  catchUp(lines);
  const double ms = msSince(t0);
  if (!shown) fail("the replace button showed no result");
  return ms;
}

double saveAs(const std::string& path) {
  answerFileDialog("名前を付けて保存", path);
  const auto t0 = Clock::now();
  save2(nullptr);
  const double ms = msSince(t0);
  if (text_update != 0) fail("save to " + path + " failed");
  return ms;
}

void startUp() {
  WSGFdeviceInitialize();
  WSGIappDev()->initialize();
  WSDappDev::execInitHandler();
  if (!newwin000 || !newtext_000) fail("the main window was not built");
  QApplication::processEvents();
}

template <class F>
double best(int runs, F&& f) {
  double b = 1e300;
  for (int i = 0; i < runs; ++i) b = std::min(b, f());
  return b;
}

// Child: the process's memory after start-up and its peak over one open
// (and one replace) of the file. Prints "empty peak" in MB.
int peakChild(bool replace, const std::string& path) {
  const double empty = statusMB("VmHWM");
  const size_t lines = std::stoul(std::getenv("BENCH_LINES") ? std::getenv("BENCH_LINES") : "0");
  openFile(path, lines);
  if (replace) {
    setStrings("@#@", "X");
    QApplication::processEvents();
    resetPeak();
    replaceOnce(lines, nullptr);
  }
  std::printf("%.1f %.1f\n", empty, statusMB("VmHWM"));
  std::fflush(stdout);
  std::_Exit(0);
}

// Runs this program again as a child and reads its two figures.
bool runChild(const char* mode, const std::string& path, size_t lines, double* empty, double* peak) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = '\0';
  const std::string command =
      "BENCH_LINES=" + std::to_string(lines) + " '" + self + "' " + mode + " '" + path + "'";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  const int got = std::fscanf(p, "%lf %lf", empty, peak);
  return pclose(p) == 0 && got == 2;
}

}  // namespace

int main(int argc, char** argv) {
  startUp();
  if (argc == 3 && (std::strcmp(argv[1], "peak-open") == 0 || std::strcmp(argv[1], "peak-replace") == 0))
    return peakChild(std::strcmp(argv[1], "peak-replace") == 0, argv[2]);

  print("rss_empty_program", statusMB("VmRSS"), "MB");
  print("rss_empty_program_peak", statusMB("VmHWM"), "MB");

  char folderTemplate[] = "/tmp/velquist-bench-XXXXXX";
  if (!mkdtemp(folderTemplate)) fail("no temporary folder");
  const std::string folder = folderTemplate;
  struct Sample {
    const char* name;
    size_t size;
    std::string path;
    size_t lines;
  };
  std::vector<Sample> samples = {{"1MB", 1u << 20, "", 0}, {"10MB", 10u << 20, "", 0}, {"100MB", 100u << 20, "", 0}};
  for (Sample& s : samples) {
    s.path = folder + "/sample_" + s.name + ".txt";
    s.lines = writeSample(s.path, s.size);
  }

  // Open: best of 3; 100 MB once.
  double open10 = 0, open100 = 0;
  for (const Sample& s : samples) {
    const double ms = best(s.size > (50u << 20) ? 1 : 3, [&] { return openFile(s.path, s.lines); });
    print(("open_" + std::string(s.name)).c_str(), ms, "ms");
    if (s.size == (10u << 20)) open10 = ms;
    if (s.size == (100u << 20)) open100 = ms;
  }
  print("open_10x_ratio", open100 / open10, "x");

  // Replace over 10 MB: about 100 000 matches. The text is put back between runs.
  const Sample& ten = samples[1];
  openFile(ten.path, ten.lines);
  const WSCvariant original = newtext_000->getProperty(_WSNlabelString());
  setStrings("@#@", "X");
  QApplication::processEvents();
  double shownBest = 1e300;
  const double replaceMs = best(3, [&] {
    newtext_000->setProperty(_WSNlabelString(), original);
    catchUp(ten.lines);
    double shown = 0;
    const double ms = replaceOnce(ten.lines, &shown);
    shownBest = std::min(shownBest, shown);
    return ms;
  });
  {
    WSCvariant text = newtext_000->getProperty(_WSNlabelString());
    if (std::strstr(text, "@#@")) fail("the replace left matches");
  }
  print("replace_10MB_100k_matches", replaceMs, "ms");
  print("replace_10MB_100k_matches_until_result", shownBest, "ms");

  // One key typed into 10 MB with both strings set: median of 20.
  newtext_000->setProperty(_WSNlabelString(), original);
  catchUp(ten.lines);
  QPlainTextEdit* view = editor();
  view->setFocus();
  QApplication::processEvents();
  std::vector<double> typed;
  for (int i = 0; i < 20; ++i) {
    newtext_000->syncView();
    QApplication::processEvents();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    const auto t0 = Clock::now();
    QApplication::sendEvent(view, &press);
    typed.push_back(msSince(t0));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(view, &release);
  }
  {
    WSCvariant text = newtext_000->getProperty(_WSNlabelString());
    if (std::strlen(text) != std::strlen(original) + 20) fail("typing did not reach the text");
  }
  std::sort(typed.begin(), typed.end());
  print("type_char_10MB", (typed[9] + typed[10]) / 2, "ms");

  // Save As of the 10 MB document to new files, fsync included.
  int saveNumber = 0;
  const double saveMs = best(3, [&] {
    const std::string path = folder + "/saved_" + std::to_string(++saveNumber) + ".txt";
    return saveAs(path);
  });
  print("save_10MB", saveMs, "ms");

  // Peaks, each in a fresh process.
  const double fileMB = ten.size / 1048576.0;
  double empty = 0, peak = 0;
  if (runChild("peak-open", ten.path, ten.lines, &empty, &peak)) {
    print("rss_peak_open_10MB", peak, "MB");
    print("rss_peak_open_10MB_per_file_size", (peak - empty) / fileMB, "x");
  } else {
    std::fprintf(stderr, "bench_window: the open child failed\n");
  }
  if (runChild("peak-replace", ten.path, ten.lines, &empty, &peak)) {
    print("rss_peak_replace_10MB", peak, "MB");
    print("rss_peak_replace_10MB_per_file_size", (peak - empty) / fileMB, "x");
  } else {
    std::fprintf(stderr, "bench_window: the replace child failed\n");
  }

  for (const Sample& s : samples) std::remove(s.path.c_str());
  for (int i = 1; i <= saveNumber; ++i) std::remove((folder + "/saved_" + std::to_string(i) + ".txt").c_str());
  rmdir(folder.c_str());
  std::_Exit(0);
}
