// Reading a text file when something goes wrong part way: an I/O error, a
// NUL byte or a cut that come after the check, a file cut between the open
// and the read; sizes past 4 GiB; a CR at the end of a chunk.
#include "textread.h"
#include "wincrt.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "support.h"

namespace {

using namespace support;
using Fault = WPreadOptions::Fault;

// Reads the whole stream the way the program does (fread in pieces); the
// text, or nullopt when the stream reported an error.
std::optional<std::string> readStream(FILE* fp) {
  std::string out;
  char buf[255];
  for (size_t n; (n = fread(buf, 1, sizeof buf, fp)) > 0;) out.append(buf, n);
  const bool bad = ferror(fp) != 0;
  fclose(fp);
  if (bad) return std::nullopt;
  return out;
}

class TextRead : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.made()); }
  std::string path(const std::string& name) const { return folder_.path(name); }
  TempFolder folder_{"vq_textread_"};
};

// A fault at a chosen byte, in the first chunk, at a chunk's edge and deep
// in the file: the read fails (never a short text taken for the whole), and
// the file read without the fault is the same file, whole.
TEST_F(TextRead, FaultAfterTheCheckFailsTheRead) {
  std::string disk;
  while (disk.size() < 300 * 1024) disk += "0123456789abcdef\r\n";
  ASSERT_TRUE(writeBytes(path("f.txt"), disk));
  const struct {
    const char* name;
    Fault fault;
    unsigned long long at;
    bool inCheck;
    int err;  // of a failed open; 0: the open succeeds and the read fails
  } cases[] = {
      {"I/O error at the start", Fault::IoError, 0, false, 0},
      {"I/O error deep in the file", Fault::IoError, 200 * 1024 + 7, false, 0},
      {"NUL at the start", Fault::Nul, 0, false, 0},
      {"NUL at the last byte of a chunk", Fault::Nul, 64 * 1024 - 1, false, 0},
      {"NUL at the last byte of the file", Fault::Nul, disk.size() - 1, false, 0},
      {"cut to nothing", Fault::Shrunk, 0, false, 0},
      {"cut at a chunk's edge", Fault::Shrunk, 128 * 1024, false, 0},
      {"cut one byte short", Fault::Shrunk, disk.size() - 1, false, 0},
      {"cut seen by the check", Fault::Shrunk, 100 * 1024, true, EIO},
      {"I/O error seen by the check", Fault::IoError, 100 * 1024, true, EIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WPreadOptions options;
    options.fault = c.fault;
    options.faultAt = c.at;
    options.faultInCheck = c.inCheck;
    errno = 0;
    FILE* fp = WPopenTextRead(path("f.txt"), options);
    if (c.err) {
      EXPECT_EQ(fp, nullptr);
      EXPECT_EQ(errno, c.err) << std::strerror(errno);
      if (fp) fclose(fp);
      continue;
    }
    ASSERT_NE(fp, nullptr) << std::strerror(errno);
    EXPECT_EQ(readStream(fp), std::nullopt);
  }
  FILE* fp = WPopenTextRead(path("f.txt"));
  ASSERT_NE(fp, nullptr);
  const auto whole = readStream(fp);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->size(), disk.size() - disk.size() / 18);
}

// A file cut by another program between the open (and its check) and the
// read, to a length inside the text and to nothing: a failed read.
TEST_F(TextRead, FileCutAfterTheOpenFailsTheRead) {
  std::string disk;
  while (disk.size() < 200 * 1024) disk += "line\r\n";
  for (const off_t to : {off_t(150 * 1024), off_t(64 * 1024), off_t(10), off_t(0)}) {
    SCOPED_TRACE(to);
    ASSERT_TRUE(writeBytes(path("cut.txt"), disk));
    FILE* fp = fopen(path("cut.txt").c_str(), "rt");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(WPsizeAtOpen(fp), disk.size());
    ASSERT_EQ(::truncate(path("cut.txt").c_str(), to), 0);
    EXPECT_EQ(readStream(fp), std::nullopt);
  }
}

// A file under /proc reports no size and is read to its end, short reads
// and all; so is a stream opened without the check.
TEST_F(TextRead, FileWithoutASizeIsReadToItsEnd) {
  WPreadOptions unchecked;
  unchecked.checkFirst = false;
  for (const WPreadOptions& options : {WPreadOptions(), unchecked}) {
    FILE* fp = WPopenTextRead("/proc/self/status", options);
    ASSERT_NE(fp, nullptr);
    const auto text = readStream(fp);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("\nnonvoluntary_ctxt_switches:"), std::string::npos);
  }
}

// The size at open of a sparse file past 4 GiB (costs no disk) is kept
// whole; the stream then meets the hole's NUL bytes and fails, or, with the
// check, the open refuses the file.
TEST_F(TextRead, SizePast4GiBIsKeptWhole) {
  const unsigned long long size = (5ull << 30) + 0x123;
  const int fd = ::open(path("sparse.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string head = "head\r\n";
  ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  const int cut = ::ftruncate(fd, static_cast<off_t>(size));
  ::close(fd);
  if (cut != 0) GTEST_SKIP() << "the file system cannot hold a sparse file of 5 GiB: " << std::strerror(errno);
  WPreadOptions unchecked;
  unchecked.checkFirst = false;
  FILE* fp = WPopenTextRead(path("sparse.txt"), unchecked);
  ASSERT_NE(fp, nullptr) << std::strerror(errno);
  EXPECT_EQ(WPtextReadSize(fp), size);
  EXPECT_EQ(WPsizeAtOpen(fp), size);
  EXPECT_EQ(readStream(fp), std::nullopt);
  errno = 0;
  EXPECT_EQ(fopen(path("sparse.txt").c_str(), "rt"), nullptr);
  EXPECT_EQ(errno, EILSEQ);
}

// A CR that ends the file's last chunk stays, whatever the buffer held past
// the chunk: here the bytes of the chunk before, all LF.
TEST_F(TextRead, CrAtTheEndOfTheLastChunkStays) {
  const std::string before(64 * 1024, '\n');
  const struct {
    const char* name;
    std::string tail, text;
  } cases[] = {
      {"CR after CR LF", "a\r\nb\r", "a\nb\r"},
      {"CR after a short line", "ab\rc\r", "ab\rc\r"},
      {"CR alone", "\r", "\r"},
      {"CR CR", "x\r\r", "x\r\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeBytes(path("cr.txt"), before + c.tail));
    FILE* fp = fopen(path("cr.txt").c_str(), "rt");
    ASSERT_NE(fp, nullptr);
    const auto text = readStream(fp);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(*text == before + c.text) << "ends in " << ::testing::PrintToString(text->substr(before.size()));
  }
}

}  // namespace
