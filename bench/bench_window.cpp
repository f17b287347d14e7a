// Open, type, replace and save through the real window on the offscreen
// platform, with the file dialogs answered the way a user answers them.
//
// Every step is timed until shown: after it, events are processed until the
// loop is idle and the editor (and a result dialog) is painted, so the screen
// holds the result. These steps drive one live program through nested
// dialog loops, so each benchmark times itself (UseManualTime) with a fixed
// number of iterations.
//
// The editor is reached only as a QAbstractScrollArea, with keys and clicks.
// Run as "bench_window peak-open FILE" or "bench_window peak-replace FILE",
// it opens FILE (and replaces in it) in a fresh process and prints its memory
// figures, so that peaks do not mix.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "WSDappDev.h"
#include "_newwin000.h"
#include "_procedures.h"
#include "looks_qt.h"
#include "sjiscodec_qt.h"
#include "support.h"
#include "table.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench_window: %s\n", what.c_str());
  std::exit(1);
}

std::string sjisOf(const std::string& utf8) { return support::sj(utf8.c_str()); }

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

// ---- sample files ------------------------------------------------------------

// Each line holds the search word once; the replacement is longer.
const char* const kSearchUtf8 = u8"検索語";
const char* const kReplacementUtf8 = u8"置換後の語";

struct Sample {
  std::string path;
  size_t textBytes = 0;  // in the editor, with LF line ends
  int matches = 0;
};

// Japanese text in lines of 40 to 80 characters (kanji, kana, some ASCII),
// CR LF line ends, each line holding the search word once; with oneLine, the
// same text with no line break at all.
Sample writeSample(const std::string& path, size_t size, bool oneLine) {
  static const char* const words[] = {
      u8"日本語", u8"文章", u8"東京", u8"大阪", u8"会社", u8"今日は", u8"天気", u8"晴れ", u8"です", u8"ます",
      u8"ファイル", u8"テキスト", u8"処理", u8"結果", u8"確認", u8"予定", u8"会議", u8"資料", u8"作成",
      u8"ひらがな", u8"カタカナ", u8"漢字", u8"「引用」", u8"ID", u8"2024", u8"OK", u8"version", u8"(注)"};
  static const char* const single[] = {u8"の", u8"、", u8"。", u8"を", u8"a", u8" "};
  struct Word {
    std::string bytes;
    size_t chars;
  };
  auto word = [](const char* utf8) {
    const std::string b = sjisOf(utf8);
    return Word{b, sjis::charCount(b.data(), b.size())};
  };
  std::vector<Word> pool, ones;
  for (const char* w : words) pool.push_back(word(w));
  for (const char* w : single) ones.push_back(word(w));
  const Word marker = word(kSearchUtf8);

  uint32_t seed = 20240501;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  std::string text, line;
  text.reserve(size + 256);
  std::vector<const Word*> parts;
  Sample s;
  s.path = path;
  for (;;) {
    const size_t target = 40 + next() % 41;
    parts.clear();
    size_t chars = marker.chars;
    while (chars < target) {
      const Word* w = &pool[next() % pool.size()];
      if (chars + w->chars > target) w = &ones[next() % ones.size()];
      parts.push_back(w);
      chars += w->chars;
    }
    parts.insert(parts.begin() + static_cast<long>(next() % (parts.size() + 1)), &marker);
    line.clear();
    for (const Word* w : parts) line += w->bytes;
    if (!oneLine) line += "\r\n";
    if (text.size() + line.size() > size) break;
    text += line;
    ++s.matches;
  }
  s.textBytes = oneLine ? text.size() : text.size() - static_cast<size_t>(s.matches);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
    fail("cannot write " + path);
  return s;
}

// Empty lines only: size / 2 CR LF pairs.
// `line` CR LF, repeated to `size` bytes (empty lines, or fixed-width records).
Sample writeRepeatedLines(const std::string& path, size_t size, const std::string& line) {
  const std::string record = line + "\r\n";
  Sample s;
  s.path = path;
  const size_t records = size / record.size();
  s.textBytes = records * (line.size() + 1);
  std::string chunk;
  for (int i = 0; i < 1 << 16; ++i) chunk += record;
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f != nullptr;
  for (size_t left = records * record.size(); ok && left > 0;) {
    const size_t n = std::min(left, chunk.size());
    ok = std::fwrite(chunk.data(), 1, n, f) == n;
    left -= n;
  }
  if (!f || std::fclose(f) != 0 || !ok) fail("cannot write " + path);
  return s;
}

std::string folder;
Sample doc10, doc100, line1, line10, line100, empty100, digits100;

// ---- driving the window ------------------------------------------------------

QAbstractScrollArea* editor() {
  QWidget* w = WSQwidget(newtext_000);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area;
  if (auto* area = w ? w->findChild<QAbstractScrollArea*>() : nullptr) return area;
  fail("the editor is no scroll area");
}

WSCvariant editorText() { return newtext_000->getProperty(_WSNlabelString()); }

// Counts every event the application delivers.
class EventCounter : public QObject {
 public:
  long events = 0;
  bool eventFilter(QObject*, QEvent*) override {
    ++events;
    return false;
  }
};

// Processes events until a pass delivers none: the loop is idle. (The caret
// does not blink while steps are timed, see startUp().)
void settle() {
  static EventCounter* counter = [] {
    auto* c = new EventCounter;
    qApp->installEventFilter(c);
    return c;
  }();
  const auto t0 = Clock::now();
  do {
    counter->events = 0;
    // Posted events first: inside another event's delivery (a dialog
    // answered from a timer) processEvents() alone may leave them queued.
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents(QEventLoop::AllEvents);
    if (counter->events == 0) return;
  } while (secondsBetween(t0, Clock::now()) < 300);
  std::fprintf(stderr, "bench_window: the event loop did not go idle in 300 s\n");
}

// The step's result on screen: the loop idle and the editor painted.
void showNow() {
  settle();
  editor()->viewport()->repaint();
}

QWidget* visibleWindow(const char* title) {
  const QString want = QString::fromUtf8(title);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == want) return w;
  return nullptr;
}

// Runs f on the next event-loop turn in which the window titled `title` is
// shown, that is, inside the nested loop of the dialog's popup.
void whenShown(const char* title, std::function<void(QWidget*)> f, int tries = 200000) {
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

// Answers a file dialog: the path put into its name field, then Enter, the
// moment of which goes to *entered.
void answerFileDialog(const char* title, const std::string& path, Clock::time_point* entered) {
  whenShown(title, [path, entered](QWidget* dialog) {
    QLineEdit* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!field || field->window() != dialog) field = dialog->findChild<QLineEdit*>("fileName");
    if (!field) fail("no name field in the file dialog");
    field->setText(QString::fromUtf8(path.c_str()));
    *entered = Clock::now();
    QTest::keyClick(field, Qt::Key_Return);
  });
}

void clickButton(QWidget* dialog, const char* label) {
  QPushButton* b = support::buttonLabelled(dialog, label);
  if (!b) fail(std::string("no button ") + label);
  QTest::mouseClick(b, Qt::LeftButton);
}

// The sample the editor holds as opened, or null once it was changed; the
// sample it holds, changed or not.
const Sample* opened = nullptr;
const Sample* held = nullptr;

// An empty editor; the bench drops its own edits without the question.
void clearEditor() {
  if (text_update == 1 || text_update == 3) text_update = 0;
  new1(nullptr);
  settle();
  opened = held = nullptr;
}

// Open through the menu procedure and the file dialog into an empty editor;
// seconds from Enter in the dialog until shown.
double openSample(const Sample& s) {
  clearEditor();
  Clock::time_point entered{};
  answerFileDialog(u8"ファイルを開く", s.path, &entered);
  open1(nullptr);
  showNow();
  const double seconds = secondsBetween(entered, Clock::now());
  if (text_update != 0 || editorText().getLength() != s.textBytes) fail("open of " + s.path + " failed");
  opened = held = &s;
  return seconds;
}

// The sample as opened, or with the bench's own edits.
void ensureOpen(const Sample& s) {
  if (opened != &s) openSample(s);
}
void ensureHeld(const Sample& s) {
  if (held != &s) openSample(s);
}

// The editor focused in an active window; returns the widget keys go to.
QWidget* focusEditor() {
  QAbstractScrollArea* e = editor();
  e->window()->activateWindow();
  e->setFocus(Qt::OtherFocusReason);
  settle();
  QWidget* f = QApplication::focusWidget();
  if (f && (f == e || e->isAncestorOf(f))) return f;
  fail("the editor did not take the focus");
}

enum class Caret { MiddleOfLine, MiddleOfText, EndOfFirstLine, StartOfText };

// Puts the caret as `where` says. A middle is reached by a mouse click: for
// the middle of the (first) line, the view scrolled half way sideways and
// clicked at the viewport's centre on the first line; for the middle of the
// text, scrolled half way down and clicked at the centre. The end of the
// first line is Ctrl+Home, End; the start of the text Ctrl+Home.
void placeCaret(Caret where) {
  QWidget* keys = focusEditor();
  if (where == Caret::EndOfFirstLine || where == Caret::StartOfText) {
    QTest::keyClick(keys, Qt::Key_Home, Qt::ControlModifier);
    if (where == Caret::EndOfFirstLine) QTest::keyClick(keys, Qt::Key_End);
    settle();
    return;
  }
  QAbstractScrollArea* e = editor();
  const bool across = where == Caret::MiddleOfLine;
  QScrollBar* bar = across ? e->horizontalScrollBar() : e->verticalScrollBar();
  bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) / 2);
  settle();
  QWidget* port = e->viewport();
  const QPoint at(port->width() / 2, across ? 4 + e->fontMetrics().height() / 2 : port->height() / 2);
  QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at);
  settle();
}

std::string scrollRange(bool across) {
  QScrollBar* bar = across ? editor()->horizontalScrollBar() : editor()->verticalScrollBar();
  return std::to_string(bar->minimum()) + ".." + std::to_string(bar->maximum());
}

// ---- benchmarks --------------------------------------------------------------

// The platform's blink period of the caret; 0 (no blink) while steps are timed.
int caretFlashTime = 0;

double open10Seconds = 0, open100Seconds = 0, iconvSeconds = 0;

void timeOpen(benchmark::State& state, const Sample& s, double* mean = nullptr) {
  double total = 0;
  for (auto _ : state) {
    const double seconds = openSample(s);
    total += seconds;
    state.SetIterationTime(seconds);
  }
  if (mean) *mean = total / static_cast<double>(state.iterations());
}

void open_10MB(benchmark::State& state) { timeOpen(state, doc10, &open10Seconds); }

// The reference for an open: glibc iconv decodes the 100 MB file from code
// page 932, read in 1 MB pieces, into a reused buffer (as "iconv -f CP932
// -t UTF-8 file >/dev/null" does).
void iconv_decode_100MB(benchmark::State& state) {
  std::vector<char> in(1 << 20), out(4 << 20);
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    iconv_t cd = iconv_open("UTF-8", "CP932");
    FILE* f = std::fopen(doc100.path.c_str(), "rb");
    if (cd == reinterpret_cast<iconv_t>(-1) || !f) fail("iconv cannot start");
    size_t held = 0, n = 0;
    while ((n = std::fread(in.data() + held, 1, in.size() - held, f)) > 0 || held > 0) {
      char* from = in.data();
      size_t fromLeft = held + n;
      char* to = out.data();
      size_t toLeft = out.size();
      if (iconv(cd, &from, &fromLeft, &to, &toLeft) == static_cast<size_t>(-1) && errno != EINVAL)
        fail("iconv refused the sample");
      if (n == 0) break;
      std::memmove(in.data(), from, fromLeft);  // a character cut at the end of the piece
      held = fromLeft;
    }
    std::fclose(f);
    iconv_close(cd);
    const double seconds = secondsBetween(t0, Clock::now());
    total += seconds;
    state.SetIterationTime(seconds);
  }
  iconvSeconds = total / static_cast<double>(state.iterations());
}

void open_100MB(benchmark::State& state) {
  timeOpen(state, doc100, &open100Seconds);
  if (open10Seconds > 0) table::row(state, "open_100MB_vs_10MB", open100Seconds / open10Seconds, "x");
  if (iconvSeconds > 0) table::row(state, "open_100MB_vs_iconv", open100Seconds / iconvSeconds, "x");
}

// 50 million empty lines: the time of an open follows the bytes, not the lines.
void open_100MB_empty_lines(benchmark::State& state) {
  double mean = 0;
  timeOpen(state, empty100, &mean);
  if (open100Seconds > 0) table::row(state, "open_100MB_empty_lines_vs_text", mean / open100Seconds, "x");
}

void open_line_1MB(benchmark::State& state) { timeOpen(state, line1); }
void open_line_10MB(benchmark::State& state) { timeOpen(state, line10); }

// Keys typed at the caret placed as `where` says; each until shown.
double timeKeys(benchmark::State& state, const Sample& s, Caret where) {
  ensureHeld(s);
  placeCaret(where);
  QWidget* target = focusEditor();
  // A copy: holding the editor's shared text would make its first change copy it.
  const std::string before = [] {
    const WSCvariant v = editorText();
    return std::string(v.getString(), v.getLength());
  }();
  const std::string range = scrollRange(where == Caret::MiddleOfLine);
  opened = nullptr;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    QTest::keyClick(target, Qt::Key_A);
    showNow();
    const double seconds = secondsBetween(t0, Clock::now());
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const WSCvariant after = editorText();
  const size_t typed = static_cast<size_t>(state.iterations());
  if (after.getLength() != before.size() + typed) {
    state.SkipWithError("the keys did not reach the text");
    return 0;
  }
  const char* a = before.data();
  const char* b = after.getString();
  size_t at = 0;
  while (at < before.size() && a[at] == b[at]) ++at;
  const void* lineEnd = std::memchr(a, '\n', before.size());
  const size_t end = lineEnd ? static_cast<size_t>(static_cast<const char*>(lineEnd) - a) : before.size();
  const double share = static_cast<double>(at) / static_cast<double>(before.size());
  if (where == Caret::EndOfFirstLine ? at != end
      : where == Caret::StartOfText  ? at != 0
                                     : share < 0.3 || share > 0.7)
    state.SkipWithError(("the keys landed at " + std::to_string(int(share * 100)) + "% of the text (scroll bar " +
                         range + ")")
                            .c_str());
  return total * 1e3 / static_cast<double>(typed);
}

void type_key_line_1MB_middle(benchmark::State& state) { timeKeys(state, line1, Caret::MiddleOfLine); }
void type_key_line_1MB_end(benchmark::State& state) { timeKeys(state, line1, Caret::EndOfFirstLine); }
void type_key_line_10MB_middle(benchmark::State& state) { timeKeys(state, line10, Caret::MiddleOfLine); }
void type_key_line_10MB_end(benchmark::State& state) { timeKeys(state, line10, Caret::EndOfFirstLine); }
void type_key_100MB_middle(benchmark::State& state) { timeKeys(state, doc100, Caret::MiddleOfText); }

// The reference for a key on line 1 of a text of many lines: a key at the
// start of a text of one line costs the move of all its bytes and nothing else.
double keyStartOfLineMs = 0;

void type_key_line_100MB_start(benchmark::State& state) {
  if (line100.path.empty()) line100 = writeSample(folder + "/line_100MB.txt", 100u << 20, true);
  keyStartOfLineMs = timeKeys(state, line100, Caret::StartOfText);
}

// 100 MB of `00000000` CR LF (10.5 million lines of one length).
const Sample& digits() {
  if (digits100.path.empty()) digits100 = writeRepeatedLines(folder + "/digits_100MB.txt", 100u << 20, "00000000");
  return digits100;
}

void type_key_100MB_8digit_line_1(benchmark::State& state) {
  const double ms = timeKeys(state, digits(), Caret::EndOfFirstLine);
  if (keyStartOfLineMs > 0 && ms > 0) table::row(state, "type_key_100MB_8digit_line_1_vs_ref", ms / keyStartOfLineMs, "x");
}

// A key at the end of line 1 makes it the one longest line; the Backspace
// after it, timed until shown, shrinks it back to the length all lines share.
void backspace_100MB_8digit_line_1(benchmark::State& state) {
  ensureOpen(digits());
  placeCaret(Caret::EndOfFirstLine);
  QWidget* target = focusEditor();
  const size_t size = editorText().getLength();
  opened = nullptr;
  double total = 0;
  for (auto _ : state) {
    QTest::keyClick(target, Qt::Key_A);
    showNow();
    const auto t0 = Clock::now();
    QTest::keyClick(target, Qt::Key_Backspace);
    showNow();
    const double seconds = secondsBetween(t0, Clock::now());
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const WSCvariant after = editorText();
  if (after.getLength() != size || std::strncmp(after.getString(), "00000000\n00000000\n", 18) != 0) {
    state.SkipWithError(("the text became " + std::to_string(after.getLength()) + " bytes (was " +
                         std::to_string(size) + "), starting " + std::string(after.getString(), 20))
                            .c_str());
    return;
  }
  const double ms = total * 1e3 / static_cast<double>(state.iterations());
  if (keyStartOfLineMs > 0) table::row(state, "backspace_100MB_8digit_line_1_vs_ref", ms / keyStartOfLineMs, "x");
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// CPU time of the process over 3 s of event loop, the editor focused at the
// end of the long line and nothing else happening: the caret blinks.
void idleCpu(benchmark::State& state, const Sample& s, const char* rowName) {
  table::noTimeRow(state);
  ensureHeld(s);
  placeCaret(Caret::EndOfFirstLine);
  QApplication::setCursorFlashTime(caretFlashTime);
  editor()->clearFocus();
  focusEditor();
  for (auto _ : state) {
    PaintCounter counter;
    editor()->viewport()->installEventFilter(&counter);
    rusage r0{}, r1{};
    getrusage(RUSAGE_SELF, &r0);
    const auto t0 = Clock::now();
    QEventLoop loop;
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    getrusage(RUSAGE_SELF, &r1);
    const double wall = secondsBetween(t0, Clock::now());
    editor()->viewport()->removeEventFilter(&counter);
    auto cpu = [](const rusage& r) {
      return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
             static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    state.SetIterationTime(wall);
    table::row(state, rowName, (cpu(r1) - cpu(r0)) / wall * 100, "%");
    if (counter.paints == 0) state.SkipWithError("the caret did not blink (no paint in 3 s)");
  }
  QApplication::setCursorFlashTime(0);
}

void idle_caret_line_1MB(benchmark::State& state) { idleCpu(state, line1, "cpu_caret_blinking_line_1MB"); }
void idle_caret_line_10MB(benchmark::State& state) { idleCpu(state, line10, "cpu_caret_blinking_line_10MB"); }

void setStrings() {
  newvifi_000->setProperty(_WSNlabelString(), WSCvariant(sjisOf(kSearchUtf8)));
  newvifi_001->setProperty(_WSNlabelString(), WSCvariant(sjisOf(kReplacementUtf8)));
}

// Presses the replace button on the open text; seconds until the result
// dialog and the new text are shown. The dialog is then closed.
double replaceOnce(int expectedCount) {
  setStrings();
  settle();
  QWidget* button = WSQwidget(newvbtn_000);
  if (!button->isEnabled()) fail("the replace button is disabled");
  const std::string message = sjisOf(u8"置換件数は、" + std::to_string(expectedCount) + u8"件です！");
  Clock::time_point t0{}, shown{};
  bool answered = false;
  whenShown(u8"処理結果", [&](QWidget* dialog) {
    showNow();
    dialog->repaint();
    shown = Clock::now();
    answered = true;
    if (std::strcmp(newmess_004->getProperty(_WSNlabelString()), message.c_str()) != 0)
      fail("the result dialog shows another count");
    clickButton(dialog, u8"閉じる");
  });
  t0 = Clock::now();
  QTest::mouseClick(button, Qt::LeftButton);
  settle();
  if (!answered) fail("the replace button showed no result");
  return secondsBetween(t0, shown);
}

void replace_100MB_1M_matches(benchmark::State& state) {
  const std::string search = sjisOf(kSearchUtf8), replacement = sjisOf(kReplacementUtf8);
  for (auto _ : state) {
    ensureOpen(doc100);
    opened = nullptr;
    state.SetIterationTime(replaceOnce(doc100.matches));
    const size_t want = doc100.textBytes + static_cast<size_t>(doc100.matches) * (replacement.size() - search.size());
    if (editorText().getLength() != want) fail("the replace left another text");
  }
  table::row(state, "replace_100MB_1M_matches_count", doc100.matches, "matches");
}

// The first key typed at the middle of the text right after a replace of the
// 100 MB document, until shown: the key writes the text the replace made.
void type_key_after_replace_100MB(benchmark::State& state) {
  for (auto _ : state) {
    ensureOpen(doc100);
    opened = nullptr;
    replaceOnce(doc100.matches);
    placeCaret(Caret::MiddleOfText);
    QWidget* target = focusEditor();
    const size_t before = editorText().getLength();
    const auto t0 = Clock::now();
    QTest::keyClick(target, Qt::Key_A);
    showNow();
    state.SetIterationTime(secondsBetween(t0, Clock::now()));
    if (editorText().getLength() != before + 1) {
      state.SkipWithError("the key did not reach the text");
      return;
    }
  }
}

// Save As of the 10 MB document to new files, fsync included; from Enter in
// the dialog until the save returned and the loop is idle.
void save_10MB(benchmark::State& state) {
  ensureOpen(doc10);
  int number = 0;
  for (auto _ : state) {
    const std::string path = folder + "/saved_" + std::to_string(++number) + ".txt";
    Clock::time_point entered{};
    answerFileDialog(u8"名前を付けて保存", path, &entered);
    save2(nullptr);
    showNow();
    state.SetIterationTime(secondsBetween(entered, Clock::now()));
    if (text_update != 0) fail("save to " + path + " failed");
    std::remove(path.c_str());
  }
}

// Runs this program again as a child and reads its two figures.
bool runChild(const char* mode, const std::string& path, double* empty, double* peak) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = '\0';
  const std::string command = std::string("'") + self + "' " + mode + " '" + path + "'";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  const int got = std::fscanf(p, "%lf %lf", empty, peak);
  return pclose(p) == 0 && got == 2;
}

// Peaks above the empty program, each in a fresh process, per MB of file.
void memory_100MB(benchmark::State& state) {
  table::noTimeRow(state);
  for (auto _ : state) {
    const double fileMB = static_cast<double>(doc100.textBytes + static_cast<size_t>(doc100.matches)) / 1048576.0;
    double empty = 0, peak = 0;
    if (!runChild("peak-open", doc100.path, &empty, &peak)) {
      state.SkipWithError("the open child failed");
      return;
    }
    table::row(state, "memory_empty_program", empty, "MB");
    table::row(state, "memory_peak_open_100MB", (peak - empty) / fileMB, "x");
    if (!runChild("peak-open", empty100.path, &empty, &peak)) {
      state.SkipWithError("the open child failed");
      return;
    }
    // The bound: the text (half the file) and its line index, 8 bytes a line.
    const double lines = static_cast<double>(empty100.textBytes);
    const double boundMB = static_cast<double>(empty100.textBytes) / 1048576.0 + lines * 8 / 1048576.0;
    table::row(state, "memory_peak_open_100MB_empty_lines", (peak - empty) / boundMB, "x text+index");
    if (!runChild("peak-replace", doc100.path, &empty, &peak)) {
      state.SkipWithError("the replace child failed");
      return;
    }
    table::row(state, "memory_peak_replace_100MB", (peak - empty) / fileMB, "x");
  }
}

#define STEP(f, n) BENCHMARK(f)->Iterations(n)->UseManualTime()->Unit(benchmark::kMillisecond)
STEP(open_10MB, 3);
STEP(iconv_decode_100MB, 2);
STEP(open_100MB, 2);
STEP(open_100MB_empty_lines, 1);
STEP(open_line_1MB, 3);
STEP(type_key_line_1MB_middle, 10);
STEP(type_key_line_1MB_end, 10);
STEP(idle_caret_line_1MB, 1);
STEP(open_line_10MB, 1);
STEP(type_key_line_10MB_middle, 3);
STEP(type_key_line_10MB_end, 3);
STEP(idle_caret_line_10MB, 1);
STEP(type_key_100MB_middle, 10);
STEP(type_key_line_100MB_start, 10);
STEP(type_key_100MB_8digit_line_1, 10);
STEP(backspace_100MB_8digit_line_1, 10);
STEP(replace_100MB_1M_matches, 1);
STEP(type_key_after_replace_100MB, 3);
STEP(save_10MB, 3);
STEP(memory_100MB, 1);

void startUp() {
  support::startToolkit();
  WSDappDev::execInitHandler();
  if (!newwin000 || !newtext_000) fail("the main window was not built");
  // A caret that blinks keeps the loop from ever going idle where a paint
  // takes longer than a blink; steps are timed with a steady caret.
  caretFlashTime = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(0);
  settle();
}

// Child: the memory after start-up and the peak over one open (and, with
// replace, over the replace that follows it, counted from after the open).
// Prints "empty peak" in MB.
int peakChild(bool replace, const std::string& path) {
  const double empty = statusMB("VmHWM");
  clearEditor();
  Clock::time_point entered{};
  answerFileDialog(u8"ファイルを開く", path, &entered);
  open1(nullptr);
  showNow();
  if (text_update != 0) fail("open of " + path + " failed");
  if (replace) {
    const WSCvariant text = editorText();
    const std::string search = sjisOf(kSearchUtf8);
    int count = 0;
    for (const char* p = text.getString(); (p = std::strstr(p, search.c_str())); p += search.size()) ++count;
    resetPeak();
    replaceOnce(count);
  }
  std::printf("%.1f %.1f\n", empty, statusMB("VmHWM"));
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  startUp();
  if (argc == 3 && (std::strcmp(argv[1], "peak-open") == 0 || std::strcmp(argv[1], "peak-replace") == 0))
    return peakChild(std::strcmp(argv[1], "peak-replace") == 0, argv[2]);

  char folderTemplate[] = "/tmp/velquist-bench-XXXXXX";
  if (!mkdtemp(folderTemplate)) fail("no temporary folder");
  folder = folderTemplate;
  doc10 = writeSample(folder + "/lines_10MB.txt", 10u << 20, false);
  doc100 = writeSample(folder + "/lines_100MB.txt", 100u << 20, false);
  line1 = writeSample(folder + "/line_1MB.txt", 1u << 20, true);
  line10 = writeSample(folder + "/line_10MB.txt", 10u << 20, true);
  empty100 = writeRepeatedLines(folder + "/empty_lines_100MB.txt", 100u << 20, "");

  const int rc = table::runAll(argc, argv);

  for (const Sample* s : {&doc10, &doc100, &line1, &line10, &line100, &empty100, &digits100})
    if (!s->path.empty()) std::remove(s->path.c_str());
  rmdir(folder.c_str());
  std::_Exit(rc);
}
