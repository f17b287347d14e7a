// A Save As that fails, through the real dialogs: the message, and nothing
// else changes; the next Save writes the file the title names. Pipes and
// devices are refused at once, whoever reads them.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "apphelpers.h"
#include "faults.h"

namespace apptest {
namespace {

bool isFifo(const QString& path) {
  struct stat st;
  return ::lstat(path.toUtf8().constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A document opened from a.txt.
class AppSaveFailure : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(writeBytes(path("a.txt"), "hello\r\n"));
    answerFileDialog(path("a.txt"));
    newpull_000->execProcedureByName("open1");
    ASSERT_EQ(editorBytes(), "hello\n");
    answers().answered.clear();
  }
  QString path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)); }
  std::string sjPath(const std::string& name) const { return sj(path(name).toUtf8().constData()); }
  std::string titleA() const { return sj(u8"Velquist - a.txt"); }

  // Save As to the chosen path, which fails: the message, and nothing else changed.
  void saveAsFails(const QString& chosen, const std::string& text) {
    answerFileDialog(chosen);
    answerNext(u8"閉じる");
    ::alarm(30);  // a save that waits ends the test instead of hanging it
    newpull_000->execProcedureByName("save2");
    ::alarm(0);
    ASSERT_EQ(answeredDialogs().size(), 2u);
    EXPECT_TRUE(wasAnswered(1, newmess_002));
    EXPECT_TRUE(answeredDialogs()[1].shows(u8"ファイルの保存に失敗しました！"));
    EXPECT_TRUE(editorBytes() == text) << "the text changed";
    EXPECT_EQ(text_update, 1);
    EXPECT_EQ(titleBytes(), titleA());
    EXPECT_EQ(std::string(full_path.getString()), sjPath("a.txt"));
    EXPECT_EQ(readBytes(path("a.txt")), "hello\r\n");
  }

  QTemporaryDir dir_;
};

struct FailedTarget {
  const char* name;
  // Makes the chosen path fail; returns it, or an empty path to skip with *why.
  std::function<QString(AppSaveFailure*, Faults&, std::string* why)> make;
  // Undoes what made it fail, where that can be undone.
  std::function<void(AppSaveFailure*, Faults&)> fix;
  // After the Save: the chosen path holds nothing of the text.
  std::function<bool(const QString& chosen)> untouched;
};
void PrintTo(const FailedTarget& c, std::ostream* os) { *os << c.name; }

class AppFailedSaveAs : public AppSaveFailure, public ::testing::WithParamInterface<FailedTarget> {
 public:
  using AppSaveFailure::path;
};

// Once the cause is gone, Save writes the file the title shows, and the
// chosen name gets nothing.
TEST_P(AppFailedSaveAs, NextSaveWritesTheFileTheTitleNames) {
  const FailedTarget& c = GetParam();
  Faults faults;
  std::string why;
  const QString chosen = c.make(this, faults, &why);
  if (chosen.isEmpty()) GTEST_SKIP() << why;
  // Past the small disk's megabyte, and past a pipe's buffer.
  std::string text;
  for (int i = 0; text.size() < 2u << 20; ++i) text += "line " + std::to_string(i) + "\n";
  newtext_000->setProperty(_WSNlabelString(), WSCvariant(text));
  ASSERT_EQ(text_update, 1);

  saveAsFails(chosen, text);
  c.fix(this, faults);
  newpull_000->execProcedureByName("save1");
  EXPECT_EQ(answeredDialogs().size(), 2u) << "a message after the Save";
  EXPECT_TRUE(readBytes(path("a.txt")) == crlf(text)) << "a.txt does not hold the text";
  EXPECT_EQ(text_update, 0);
  EXPECT_EQ(titleBytes(), titleA());
  EXPECT_EQ(std::string(full_path.getString()), sjPath("a.txt"));
  EXPECT_TRUE(c.untouched(chosen)) << "the chosen name was written";
}

bool missing(const QString& p) { return !QFileInfo::exists(p) && !QFileInfo(p).isSymLink(); }

INSTANTIATE_TEST_SUITE_P(
    Causes, AppFailedSaveAs,
    ::testing::Values(
        FailedTarget{"MissingFolder",
                     [](AppSaveFailure* t, Faults&, std::string*) {
                       return static_cast<AppFailedSaveAs*>(t)->path("later/b.txt");
                     },
                     [](AppSaveFailure* t, Faults&) {
                       ASSERT_TRUE(QDir().mkdir(static_cast<AppFailedSaveAs*>(t)->path("later")));
                     },
                     missing},
        FailedTarget{"DevFull", [](AppSaveFailure*, Faults&, std::string*) { return QStringLiteral("/dev/full"); },
                     [](AppSaveFailure*, Faults&) {},
                     [](const QString& p) {
                       struct stat st;
                       return ::stat(p.toUtf8().constData(), &st) == 0 && S_ISCHR(st.st_mode);
                     }},
        FailedTarget{"Fifo",
                     [](AppSaveFailure* t, Faults&, std::string*) {
                       const QString p = static_cast<AppFailedSaveAs*>(t)->path("fifo");
                       return ::mkfifo(p.toUtf8().constData(), 0600) == 0 ? p : QString();
                     },
                     // Gone: a Save to that name would now make a file.
                     [](AppSaveFailure* t, Faults&) {
                       ASSERT_TRUE(QFile::remove(static_cast<AppFailedSaveAs*>(t)->path("fifo")));
                     },
                     missing},
        FailedTarget{"NameOf256Bytes",
                     [](AppSaveFailure* t, Faults&, std::string*) {
                       return static_cast<AppFailedSaveAs*>(t)->path(std::string(256, 'n'));
                     },
                     [](AppSaveFailure*, Faults&) {}, missing},
        FailedTarget{"FullDisk",
                     [](AppSaveFailure* t, Faults& faults, std::string* why) {
                       const QString disk = static_cast<AppFailedSaveAs*>(t)->path("disk");
                       if (faults.mountSmallDisk(disk.toStdString(), "1m")) return disk + "/b.txt";
                       *why = faults.why();
                       return QString();
                     },
                     // Room enough now.
                     [](AppSaveFailure* t, Faults&) {
                       const std::string disk = static_cast<AppFailedSaveAs*>(t)->path("disk").toStdString();
                       ASSERT_EQ(::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT, "size=16m,mode=1777"), 0)
                           << std::strerror(errno);
                     },
                     [](const QString& p) { return namesIn(QFileInfo(p).path().toStdString()).empty(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A new document keeps no name from a failed Save As: Save asks again.
TEST_F(AppSaveFailure, NewDocumentAsksForANameAgain) {
  newpull_000->execProcedureByName("new1");
  typeIntoEditor("new");
  ASSERT_EQ(text_update, 3);
  const std::string before = full_path.getString();
  answerFileDialog(path("later/b.txt"));
  answerNext(u8"閉じる");
  newpull_000->execProcedureByName("save2");
  ASSERT_EQ(answeredDialogs().size(), 2u);
  EXPECT_TRUE(wasAnswered(1, newmess_002));
  EXPECT_EQ(text_update, 3);
  EXPECT_EQ(titleBytes(), "Velquist");
  EXPECT_EQ(std::string(full_path.getString()), before);

  ASSERT_TRUE(QDir().mkdir(path("later")));
  answerFileDialog(path("c.txt"));
  newpull_000->execProcedureByName("save1");
  ASSERT_EQ(answeredDialogs().size(), 3u);
  EXPECT_TRUE(wasAnswered(2, newfile_001));
  EXPECT_EQ(readBytes(path("c.txt")), "new");
  EXPECT_TRUE(missing(path("later/b.txt")));
  EXPECT_EQ(titleBytes(), sj(u8"Velquist - c.txt"));
  EXPECT_EQ(text_update, 0);
}

// ---- FIFOs -------------------------------------------------------------------

enum class Reader { None, NeverReads, StopsEarly };
void PrintTo(Reader r, std::ostream* os) {
  *os << (r == Reader::None ? "None" : r == Reader::NeverReads ? "NeverReads" : "StopsEarly");
}
class AppSaveAsFifo : public AppSaveFailure, public ::testing::WithParamInterface<Reader> {};

// Whatever reads the FIFO, the save is refused at once: no wait, no end by
// SIGPIPE (which the test process does not ignore), the text kept edited, and
// the reader gets nothing.
TEST_P(AppSaveAsFifo, RefusedAtOnceAndTheProgramGoesOn) {
  const QString fifo = path("fifo");
  ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
  std::string text;
  for (int i = 0; text.size() < 1u << 20; ++i) text += "line " + std::to_string(i) + "\n";
  newtext_000->setProperty(_WSNlabelString(), WSCvariant(text));
  ASSERT_EQ(text_update, 1);

  int reader = -1;
  if (GetParam() != Reader::None) {
    reader = ::open(fifo.toUtf8().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
  }
  // Reads the first 100 bytes that come, then goes (head -c 100 < fifo).
  std::atomic<bool> done{false};
  std::atomic<long> got{0};
  std::thread early;
  if (GetParam() == Reader::StopsEarly)
    early = std::thread([&] {
      while (!done) {
        pollfd p = {reader, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
          char buf[100];
          got = ::read(reader, buf, sizeof buf);
          ::close(reader);
          reader = -1;
          return;
        }
      }
    });

  saveAsFails(fifo, text);
  done = true;
  if (early.joinable()) early.join();
  if (reader >= 0) {
    char buf[16];
    got = ::read(reader, buf, sizeof buf);
    ::close(reader);
  }
  EXPECT_LE(got, 0) << "the FIFO was written";
  EXPECT_TRUE(isFifo(fifo));

  // The document is still the one of a.txt, and Save writes it there.
  newpull_000->execProcedureByName("save1");
  EXPECT_EQ(answeredDialogs().size(), 2u);
  EXPECT_TRUE(readBytes(path("a.txt")) == crlf(text));
  EXPECT_EQ(text_update, 0);
}

INSTANTIATE_TEST_SUITE_P(Readers, AppSaveAsFifo, ::testing::Values(Reader::None, Reader::NeverReads, Reader::StopsEarly),
                         [](const auto& info) {
                           std::ostringstream name;
                           PrintTo(info.param, &name);
                           return name.str();
                         });

}  // namespace
}  // namespace apptest
