// Text-mode file streams: CR LF <-> LF, atomic saves, Shift_JIS paths.
#include "wincrt.h"
#include "winmain.h"
#include "winpath.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support.h"

namespace {

using namespace support;

using namespace std::string_literals;

// Reads the way the program does: fgets into a 256-byte buffer, appended up
// to the NUL each time.
std::optional<std::string> readText(const std::string& path) {
  FILE* fp = fopen(path.c_str(), "rt");
  if (!fp) return std::nullopt;
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, fp)) out += buf;
  const bool bad = ferror(fp) != 0;
  fclose(fp);
  if (bad) return std::nullopt;
  return out;
}

// Writes the way the program does: one fputs of the whole text. True when
// neither fputs nor fclose reported a failure.
bool writeText(const std::string& path, const std::string& text) {
  FILE* fp = fopen(path.c_str(), "wt");
  if (!fp) return false;
  const int put = fputs(text.c_str(), fp);
  const int closed = fclose(fp);
  return put != EOF && closed == 0;
}

// A long line of varied bytes (printable ASCII and Shift_JIS pairs), no CR/LF/NUL.
std::string longLine(size_t n) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) {
    if (i % 7 == 0) s += "\x83\x65";  // katakana "te"
    else s += static_cast<char>(0x20 + i % 95);
  }
  return s;
}

class WincrtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempFolder>("vq_wincrt_");
    ASSERT_TRUE(folder_->made());
    dir_ = folder_->dir();
  }
  void TearDown() override { folder_.reset(); }
  std::string path(const std::string& name) const { return folder_->path(name); }
  std::set<std::string> entries(const std::string& sub = std::string()) const { return namesIn(sub.empty() ? dir_ : path(sub)); }
  std::unique_ptr<TempFolder> folder_;
  std::string dir_;
};

TEST_F(WincrtTest, ReadTurnsCrLfIntoLfAndNothingElse) {
  const std::string big = longLine(100000);
  const struct {
    const char* name;
    std::string disk, text;
  } cases[] = {
      {"lines", "one\r\ntwo\r\n", "one\ntwo\n"},
      {"no final line feed", "one\r\ntwo", "one\ntwo"},
      {"empty file", "", ""},
      {"lone CR kept", "a\rb\r", "a\rb\r"},
      {"CR CR LF", "a\r\r\nb", "a\r\nb"},
      {"LF CR", "a\n\rb", "a\n\rb"},
      {"bare LF kept", "a\nb\n", "a\nb\n"},
      {"Shift_JIS", "\x83\x65\x83\x58\x83\x67\r\n\x95\x5c\r\n", "\x83\x65\x83\x58\x83\x67\n\x95\x5c\n"},
      {"invalid bytes kept", "\x81\r\n\xff\xfe\x80\xa0\x81", "\x81\n\xff\xfe\x80\xa0\x81"},
      {"CR LF across 8 KiB", std::string(8191, 'x') + "\r\n" + std::string(8190, 'y') + "\r\nz",
       std::string(8191, 'x') + "\n" + std::string(8190, 'y') + "\nz"},
      {"long line in 255-byte pieces", big + "\r\n" + big, big + "\n" + big},
      // The file is read in 64 KiB chunks: a CR that ends one meets its LF in the next.
      {"CR LF across 64 KiB", std::string(65535, 'x') + "\r\nz", std::string(65535, 'x') + "\nz"},
      {"lone CR at 64 KiB", std::string(65535, 'x') + "\rz", std::string(65535, 'x') + "\rz"},
      {"CR LF CR LF across 64 KiB", std::string(65534, 'x') + "\r\n\r\n", std::string(65534, 'x') + "\n\n"},
      {"CR at the end of 64 KiB", std::string(65535, 'x') + "\r", std::string(65535, 'x') + "\r"},
      {"empty lines", [] {
         std::string disk;
         for (int i = 0; i < 100000; ++i) disk += "\r\n";
         return disk;
       }(),
       std::string(100000, '\n')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeBytes(path("f.txt"), c.disk));
    EXPECT_EQ(readText(path("f.txt")), c.text);
  }
}

TEST_F(WincrtTest, ReadRefusals) {
  ASSERT_TRUE(writeBytes(path("nul.txt"), "a\r\n\0b\r\n"s));
  ASSERT_TRUE(writeBytes(path("plain"), "x"));
  ASSERT_TRUE(writeBytes(path("\xff.txt"), "x"));  // exists, but its name is no Shift_JIS
  ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
  // A FIFO with no writer would make a plain open wait forever.
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("fifo", path("link to fifo").c_str()), 0);
  ::alarm(20);  // a blocked open ends the test instead of hanging it
  const struct {
    const char* name;
    std::string file;
    int err;
  } cases[] = {
      {"missing file", "missing.txt", ENOENT},
      {"folder", "folder", EISDIR},
      {"FIFO", "fifo", ENODEV},
      {"link to a FIFO", "link to fifo", ENODEV},
      {"device", "/dev/zero", ENODEV},
      {"NUL byte", "nul.txt", EILSEQ},
      {"path through a regular file", "plain/x.txt", ENOTDIR},
      {"invalid Shift_JIS name", "\xff.txt", EILSEQ},
      {"lead byte without trail", "a\x81", EILSEQ},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    errno = 0;
    FILE* fp = fopen((c.file[0] == '/' ? c.file : path(c.file)).c_str(), "rt");
    EXPECT_EQ(fp, nullptr);
    EXPECT_EQ(errno, c.err) << std::strerror(errno);
    if (fp) fclose(fp);
  }
  ::alarm(0);
}

// The text a stream reads of the given bytes on disk: each CR LF as LF.
std::string lfOf(const std::string& disk) {
  std::string out;
  for (size_t i = 0; i < disk.size(); ++i)
    if (!(disk[i] == '\r' && i + 1 < disk.size() && disk[i + 1] == '\n')) out += disk[i];
  return out;
}

std::string readAll(FILE* fp) {
  std::string out;
  char buf[255];
  for (size_t n; (n = fread(buf, 1, sizeof buf, fp)) > 0;) out.append(buf, n);
  return out;
}

long long sizeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// A file that another program keeps writing: the read ends, and holds what
// the file held at open, to the byte, however much comes after.
TEST_F(WincrtTest, ReadOfAGrowingFileEndsAtItsSizeAtOpen) {
  const std::string line = "0123456789abcdef\r\n";
  std::string chunk;
  while (chunk.size() < 64 * 1024) chunk += line;
  const std::string file = path("growing.txt");
  ASSERT_TRUE(writeBytes(file, chunk + chunk));
  std::atomic<bool> stop{false};
  std::atomic<long long> written{0};
  std::thread writer([&] {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
    // Enough to outlast any read that follows the growth; bounded for the disk.
    for (int i = 0; fd >= 0 && !stop && i < 4000; ++i) {
      if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) break;
      written += static_cast<long long>(chunk.size());
    }
    if (fd >= 0) ::close(fd);
  });
  while (written < static_cast<long long>(4 * chunk.size())) std::this_thread::yield();  // growing now
  const long long before = sizeOf(file);
  FILE* fp = fopen(file.c_str(), "rt");
  const long long after = sizeOf(file);
  ASSERT_NE(fp, nullptr);
  const unsigned long long atOpen = WPsizeAtOpen(fp);
  const std::string text = readAll(fp);
  const bool bad = ferror(fp) != 0;
  fclose(fp);
  stop = true;
  writer.join();
  EXPECT_FALSE(bad);
  ASSERT_GE(static_cast<long long>(atOpen), before);
  ASSERT_LE(static_cast<long long>(atOpen), after);
  EXPECT_LT(atOpen, static_cast<unsigned long long>(sizeOf(file))) << "the file did not grow during the read";
  std::string disk;
  while (disk.size() < atOpen) disk += line;
  disk.resize(static_cast<size_t>(atOpen));
  EXPECT_TRUE(text == lfOf(disk)) << "read " << text.size() << " bytes; the file held " << atOpen << " at open";
}

// A file under /proc reports size 0 yet has content: it is read to its end.
TEST_F(WincrtTest, FileOfSizeZeroIsReadToItsEnd) {
  ASSERT_EQ(sizeOf("/proc/self/status"), 0);
  FILE* fp = fopen("/proc/self/status", "rt");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(WPsizeAtOpen(fp), 0u);
  const std::string text = readAll(fp);
  fclose(fp);
  EXPECT_EQ(text.compare(0, 5, "Name:"), 0);
  EXPECT_NE(text.find("\nnonvoluntary_ctxt_switches:"), std::string::npos) << text;
}

TEST_F(WincrtTest, WriteTurnsLfIntoCrLfAndReadsBack) {
  std::string manyLf(200000, '\n');
  manyLf += longLine(300000) + "\n";
  const struct {
    const char* name;
    std::string text, disk;
  } cases[] = {
      {"lines", "one\ntwo\n", "one\r\ntwo\r\n"},
      {"no final line feed", "one\ntwo", "one\r\ntwo"},
      {"empty", "", ""},
      {"only line feeds", "\n\n", "\r\n\r\n"},
      {"CR passes as it is", "a\r\nb\rc", "a\r\r\nb\rc"},
      {"Shift_JIS and invalid bytes", "\x83\x65\x95\x5c\n\xff\x81", "\x83\x65\x95\x5c\r\n\xff\x81"},
      {"line feeds across buffers", manyLf, crlf(manyLf)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // A new file, and one over a longer old file.
    ASSERT_TRUE(writeBytes(path("old.txt"), std::string(700000, 'o')));
    ASSERT_TRUE(writeText(path("new.txt"), c.text));
    ASSERT_TRUE(writeText(path("old.txt"), c.text));
    EXPECT_EQ(readBytes(path("new.txt")), c.disk);
    EXPECT_EQ(readBytes(path("old.txt")), c.disk);
    EXPECT_EQ(readText(path("old.txt")), c.text);
    EXPECT_EQ(entries(), (std::set<std::string>{"new.txt", "old.txt"}));  // no temp files left
  }
}

TEST_F(WincrtTest, WriteOpenRefusals) {
  ASSERT_TRUE(writeBytes(path("plain"), "keep"));
  ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
  const struct {
    const char* name;
    std::string file;
    int err;
  } cases[] = {
      {"missing folder", "nowhere/x.txt", ENOENT},
      {"path through a regular file", "plain/x.txt", ENOTDIR},
      {"folder as the file", "folder", EISDIR},
      {"over-long name", std::string(300, 'n') + ".txt", ENAMETOOLONG},
      {"invalid Shift_JIS name", "\x81\x20.txt", EILSEQ},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    errno = 0;
    FILE* fp = fopen(path(c.file).c_str(), "wt");
    EXPECT_EQ(fp, nullptr);
    EXPECT_EQ(errno, c.err) << std::strerror(errno);
    if (fp) fclose(fp);
    EXPECT_EQ(entries(), (std::set<std::string>{"folder", "plain"}));
    EXPECT_EQ(readBytes(path("plain")), "keep");
  }
}

// Only regular files are written. A FIFO would keep the save waiting on its
// reader, or end it half written; a device would keep nothing of the text.
// Each is refused at once, without being opened, whoever reads the FIFO.
TEST_F(WincrtTest, WriteRefusesWhatIsNotARegularFile) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(path("fifo read").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("fifo", path("link to fifo").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", path("link to null").c_str()), 0);
  // A reader that never reads: a blocking write would wait on it for good.
  const int reader = ::open(path("fifo read").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string text = longLine(1 << 20);
  ::alarm(20);  // a blocked open or write ends the test instead of hanging it
  for (const std::string& target :
       {path("fifo"), path("fifo read"), path("link to fifo"), path("link to null"), "/dev/null"s, "/dev/full"s}) {
    SCOPED_TRACE(target);
    errno = 0;
    FILE* fp = fopen(target.c_str(), "wt");
    EXPECT_EQ(fp, nullptr);
    EXPECT_EQ(errno, ENODEV) << std::strerror(errno);
    if (fp) {
      fputs(text.c_str(), fp);
      fclose(fp);
    }
  }
  ::alarm(0);
  char buf[16];
  EXPECT_LE(::read(reader, buf, sizeof buf), 0) << "the FIFO was written";
  ::close(reader);
  for (const char* name : {"fifo", "fifo read"}) {
    struct stat st;
    ASSERT_EQ(::lstat(path(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << name;
  }
  EXPECT_EQ(entries(), (std::set<std::string>{"fifo", "fifo read", "link to fifo", "link to null"}));
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// The process as main() sets it up: a pipe whose reader has gone makes a
// write fail (EPIPE), and the process goes on.
TEST(WinMainProcess, BrokenPipeFailsTheWriteAndTheProcessGoesOn) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    WPignoreBrokenPipes();
    int ends[2];
    if (::pipe(ends) != 0) ::_exit(2);
    ::close(ends[0]);
    const ssize_t w = ::write(ends[1], "x", 1);
    ::_exit(w == -1 && errno == EPIPE ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(WincrtTest, FailedSaveLeavesOldFileUntouched) {
  const std::string old = "old\r\nbytes\r\n";
  ASSERT_TRUE(writeBytes(path("doc.txt"), old));
  ASSERT_EQ(::chmod(path("doc.txt").c_str(), 0640), 0);
  WPtoNativePath("\x83\x65", nullptr);  // load the converter before forking
  // A file size limit makes the write itself fail (EFBIG), even for root.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit lim = {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    ::signal(SIGXFSZ, SIG_IGN);
    FILE* fp = fopen(path("doc.txt").c_str(), "wt");
    if (!fp) ::_exit(2);
    const int put = fputs(longLine(1 << 20).c_str(), fp);
    const int closed = fclose(fp);
    ::_exit(put == EOF || closed == EOF ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: failure not reported, 2: open failed";
  EXPECT_EQ(readBytes(path("doc.txt")), old);
  struct stat st;
  ASSERT_EQ(::stat(path("doc.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(), std::set<std::string>{"doc.txt"});
}

TEST_F(WincrtTest, SaveKeepsPermissions) {
  ASSERT_TRUE(writeBytes(path("old.txt"), "x"));
  ASSERT_EQ(::chmod(path("old.txt").c_str(), 0604), 0);
  const mode_t saved = ::umask(027);
  const bool wroteOld = writeText(path("old.txt"), "a\n");
  const bool wroteNew = writeText(path("new.txt"), "a\n");
  ::umask(saved);
  ASSERT_TRUE(wroteOld);
  ASSERT_TRUE(wroteNew);
  struct stat st;
  ASSERT_EQ(::stat(path("old.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  ASSERT_EQ(::stat(path("new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // 0666 less the umask
}

TEST_F(WincrtTest, SymbolicLinkStaysALink) {
  const struct {
    const char* name;
    std::string linkTo;     // as stored in the link
    std::string target;     // the file that gets the text, in the temp folder
    bool targetExists;
  } cases[] = {
      {"relative", "t.txt", "t.txt", true},
      {"absolute", "", "t.txt", true},
      {"into a subfolder", "sub/t.txt", "sub/t.txt", true},
      {"dangling link creates its target", "t.txt", "t.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_EQ(::mkdir(path("sub").c_str(), 0755), 0);
    if (c.targetExists) {
      ASSERT_TRUE(writeBytes(path(c.target), "old\r\n"));
    }
    const std::string linkTo = c.linkTo.empty() ? path(c.target) : c.linkTo;
    ASSERT_EQ(::symlink(linkTo.c_str(), path("link").c_str()), 0);
    // A chain of two links ends at the same file.
    ASSERT_EQ(::symlink("link", path("link2").c_str()), 0);
    ASSERT_TRUE(writeText(path("link2"), "new\ntext\n"));
    EXPECT_EQ(readBytes(path(c.target)), "new\r\ntext\r\n");
    for (const char* name : {"link", "link2"}) {
      struct stat st;
      ASSERT_EQ(::lstat(path(name).c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
    }
    char buf[4096];
    const ssize_t n = ::readlink(path("link").c_str(), buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), linkTo);
    // No temp file left beside the target.
    std::set<std::string> top = {"link", "link2", "sub"}, sub;
    (c.target == "t.txt" ? top : sub).insert("t.txt");
    EXPECT_EQ(entries(), top);
    EXPECT_EQ(entries("sub"), sub);
  }
}

TEST_F(WincrtTest, ShiftJisPathsReachUtf8Names) {
  // "日本語" / "表.txt": the second has 0x5C as a trail byte.
  const std::string sjisDir = "\x93\xfa\x96\x7b\x8c\xea";
  const std::string sjisFile = sjisDir + "/\x95\x5c.txt";
  ASSERT_EQ(::mkdir(path("日本語").c_str(), 0755), 0);
  ASSERT_TRUE(writeText(path(sjisFile), "\x95\x5c\n"));
  EXPECT_EQ(readBytes(path("日本語/表.txt")), "\x95\x5c\r\n");
  EXPECT_EQ(readText(path(sjisFile)), "\x95\x5c\n");
}

TEST(WincrtPaths, ConvertBothWays) {
  const struct {
    const char* sjis;
    const char* utf8;
  } same[] = {
      {"/tmp/plain name.txt", "/tmp/plain name.txt"},
      {"", ""},
      {"/\x83\x65\x83\x58\x83\x67/\x95\x5c.txt", "/テスト/表.txt"},
      {"\xb6\xc5", "ｶﾅ"},  // half-width katakana
  };
  for (const auto& c : same) {
    SCOPED_TRACE(c.utf8);
    bool ok = false;
    EXPECT_EQ(WPtoNativePath(c.sjis, &ok), c.utf8);
    EXPECT_TRUE(ok);
    ok = false;
    EXPECT_EQ(WPfromNativePath(c.utf8, &ok), c.sjis);
    EXPECT_TRUE(ok);
  }
  // Not Shift_JIS: no path at all, never one with "?" in it.
  for (const char* sjis : {"\x81", "a\xff", "\x80/x", "\x81\x20"}) {
    bool ok = true;
    EXPECT_EQ(WPtoNativePath(sjis, &ok), "") << sjis;
    EXPECT_FALSE(ok) << sjis;
  }
  // An emoji, Hangul, bytes that are not UTF-8, and a yen sign that code page
  // 932 only fits onto 0x5C (a backslash when read back): each becomes 0xFF,
  // which makes the whole path invalid Shift_JIS, so it opens nothing.
  const struct {
    const char* utf8;
    const char* sjis;
  } unheld[] = {
      {"/home/jürgen/a.txt", "/home/j\xffrgen/a.txt"},
      {"a😀b", "a\xff" "b"},
      {"한", "\xff"},
      {"\xc3(", "\xff("},
      {"¥/\x83" "e", "\xff/\xff" "e"},
      {"テ¥", "\x83\x65\xff"},
  };
  for (const auto& c : unheld) {
    SCOPED_TRACE(c.utf8);
    bool ok = true;
    const std::string sjis = WPfromNativePath(c.utf8, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(sjis, c.sjis);
    ok = true;
    WPtoNativePath(sjis.c_str(), &ok);
    EXPECT_FALSE(ok);
  }
}

TEST_F(WincrtTest, OtherModesAreBinary) {
  ASSERT_TRUE(writeBytes(path("f"), "a\r\n"));
  FILE* fp = fopen(path("f").c_str(), "ab");
  ASSERT_NE(fp, nullptr);
  fputs("b\n", fp);
  ASSERT_EQ(fclose(fp), 0);
  fp = fopen(path("f").c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  char buf[16] = {};
  EXPECT_EQ(fread(buf, 1, sizeof buf, fp), 5u);
  fclose(fp);
  EXPECT_EQ(std::string(buf), "a\r\nb\n");
}

TEST(WincrtHome, FromEnvironmentElsePasswordEntry) {
  const char* was = std::getenv("HOME");
  const std::string saved = was ? was : "";
  ::setenv("HOME", "/somewhere/else", 1);
  EXPECT_EQ(WPhomeFolder(), "/somewhere/else");
  EXPECT_EQ(WPexpandHome("~"), "/somewhere/else");
  EXPECT_EQ(WPexpandHome("~/a/b.txt"), "/somewhere/else/a/b.txt");
  EXPECT_EQ(WPexpandHome("~a/b.txt"), "~a/b.txt");
  EXPECT_EQ(WPexpandHome("a/~/b"), "a/~/b");
  ::unsetenv("HOME");
  const std::string fallback = WPhomeFolder();
  if (was) ::setenv("HOME", saved.c_str(), 1);
  ASSERT_FALSE(fallback.empty());
  EXPECT_EQ(fallback[0], '/');
}

}  // namespace
