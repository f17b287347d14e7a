#include "textread.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "posixio.h"

namespace {

constexpr size_t kChunk = 64 * 1024;

struct ReadStream {
  int fd = -1;
  off_t offset = 0;           // of the next byte to read from the file
  off_t limit = 0;            // the size at open; 0: read to the end
  FILE* fp = nullptr;
  char* buf = nullptr;        // kChunk bytes
  size_t pos = 0, end = 0;    // converted bytes not yet handed out
  bool heldCr = false;        // a CR ended the last chunk: its LF may come next
  bool atEnd = false;
  WPreadOptions options;
};

// The read streams that are open, for their size at open.
std::mutex streamsLock;
std::unordered_map<FILE*, unsigned long long>& openStreams() {
  static auto* streams = new std::unordered_map<FILE*, unsigned long long>;
  return *streams;
}

// Turns each CR LF into LF in place; returns the new length.
size_t crlfToLf(char* d, size_t n) {
  size_t in = 0, out = 0;
  while (in < n) {
    const char* cr = static_cast<const char*>(std::memchr(d + in, '\r', n - in));
    const size_t end = cr ? static_cast<size_t>(cr - d) : n;
    const bool shortRun = end - in < 16;
    if (out != in) std::memmove(d + out, d + in, end - in);
    out += end - in;
    in = end;
    if (!cr) break;
    if (in + 1 < n && d[in + 1] == '\n') {
      ++in;  // drop the CR; the LF starts the next run
    } else {
      d[out++] = '\r';
      ++in;
    }
    if (shortRun) {
      // Short lines: the next stretch byte by byte, not a call per line.
      // Each byte is kept unless it is the CR of a CR LF; the last byte is
      // left to the search, its next byte being unknown here.
      for (const size_t stop = std::min(n - 1, in + 256); in < stop; ++in) {
        const char c = d[in];
        d[out] = c;
        out += !(c == '\r' && d[in + 1] == '\n');
      }
    }
  }
  return out;
}

// Reads up to want bytes at offset, as WPreadAll, meeting the test fault of
// options when it lies in reach.
ssize_t readAt(const WPreadOptions& o, int fd, char* buf, size_t want, off_t offset) {
  using Fault = WPreadOptions::Fault;
  const unsigned long long from = static_cast<unsigned long long>(offset);
  if (o.fault == Fault::None || from + want <= o.faultAt) return WPreadAll(fd, buf, want, offset);
  if (o.fault == Fault::IoError) {
    errno = EIO;
    return -1;
  }
  ssize_t got = WPreadAll(fd, buf, want, offset);
  if (got < 0) return got;
  const size_t before = o.faultAt > from ? static_cast<size_t>(o.faultAt - from) : 0;
  if (o.fault == Fault::Shrunk) got = std::min(got, static_cast<ssize_t>(before));
  if (o.fault == Fault::Nul && o.faultAt >= from && before < static_cast<size_t>(got)) buf[before] = '\0';
  return got;
}

// Bytes to read next: a chunk, no further than the size at open.
size_t nextReadSize(const ReadStream* s, size_t room) {
  if (s->limit == 0) return room;
  return static_cast<size_t>(std::min<off_t>(static_cast<off_t>(room), s->limit - s->offset));
}

// Reads the next chunk of the file into the buffer and converts it. A CR at
// its end waits at the start of the next chunk, where its LF may follow.
// False with errno set on a read error or a NUL byte.
bool refill(ReadStream* s) {
  s->pos = s->end = 0;
  size_t have = 0;
  while (!s->atEnd && s->end == 0) {
    if (s->heldCr) s->buf[have++] = '\r';
    s->heldCr = false;
    const size_t want = nextReadSize(s, kChunk - have);
    const ssize_t got = want ? readAt(s->options, s->fd, s->buf + have, want, s->offset) : 0;
    if (got < 0) return false;
    if (s->limit != 0 && static_cast<size_t>(got) < want) {
      errno = EIO;  // the file ends before its size at open: it was cut meanwhile
      return false;
    }
    if (std::memchr(s->buf + have, '\0', static_cast<size_t>(got))) {
      errno = EILSEQ;
      return false;
    }
    s->offset += got;
    s->atEnd = static_cast<size_t>(got) < want || want == 0 || (s->limit != 0 && s->offset >= s->limit);
    size_t len = crlfToLf(s->buf, have + static_cast<size_t>(got));
    if (!s->atEnd && len > 0 && s->buf[len - 1] == '\r') {
      s->heldCr = true;
      --len;
    }
    s->end = len;
    have = 0;
  }
  return true;
}

ssize_t readStreamRead(void* cookie, char* out, size_t n) {
  ReadStream* s = static_cast<ReadStream*>(cookie);
  size_t done = 0;
  while (done < n) {
    if (s->pos == s->end) {
      if (s->atEnd) break;
      if (!refill(s)) return done > 0 ? static_cast<ssize_t>(done) : -1;
      if (s->end == 0) break;
    }
    const size_t k = std::min(n - done, s->end - s->pos);
    std::memcpy(out + done, s->buf + s->pos, k);
    s->pos += k;
    done += k;
  }
  return static_cast<ssize_t>(done);
}

int readStreamClose(void* cookie) {
  ReadStream* s = static_cast<ReadStream*>(cookie);
  {
    std::lock_guard<std::mutex> lock(streamsLock);
    openStreams().erase(s->fp);
  }
  ::close(s->fd);
  std::free(s->buf);
  delete s;
  return 0;
}

int notRegularError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : ENODEV; }

// Opens a regular file for reading without ever waiting: what is not a
// regular file is refused before it is opened, and again after (it may
// have been swapped in between), and O_NONBLOCK keeps a FIFO's open from
// waiting for a writer.
int openRegular(const std::string& path, struct stat* st) {
  if (::stat(path.c_str(), st) != 0) return -1;
  if (!S_ISREG(st->st_mode)) {
    errno = notRegularError(st->st_mode);
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  int bad = 0;
  if (::fstat(fd, st) != 0) bad = errno;
  else if (!S_ISREG(st->st_mode)) bad = notRegularError(st->st_mode);
  if (bad) {
    ::close(fd);
    errno = bad;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Reads through what the stream will read, so that a file holding a NUL
// byte, or one that cannot be read in full, is refused before anything of
// it is handed out (the second read then mostly comes from the page cache).
// A file that ends before its size at open cannot be read in full. 0, or an
// errno.
int readAhead(int fd, off_t limit, char* buf, const WPreadOptions& options) {
  WPreadOptions faults = options;
  if (!options.faultInCheck) faults.fault = WPreadOptions::Fault::None;
  for (off_t at = 0;;) {
    const size_t want = limit == 0 ? kChunk : static_cast<size_t>(std::min<off_t>(kChunk, limit - at));
    if (want == 0) return 0;
    const ssize_t got = readAt(faults, fd, buf, want, at);
    if (got < 0) return errno;
    if (std::memchr(buf, '\0', static_cast<size_t>(got))) return EILSEQ;
    if (static_cast<size_t>(got) < want) return limit == 0 ? 0 : EIO;
    at += got;
  }
}

}  // namespace

WPreadOptions& WPtextReadDefaults() {
  static WPreadOptions options;
  return options;
}

FILE* WPopenTextRead(const std::string& path, const WPreadOptions& options) {
  struct stat st;
  const int fd = openRegular(path, &st);
  if (fd < 0) return nullptr;
  ReadStream* s = new (std::nothrow) ReadStream;
  char* buf = static_cast<char*>(std::malloc(kChunk));
  int err = s && buf ? 0 : ENOMEM;
  if (!err) {
    s->fd = fd;
    s->limit = st.st_size > 0 ? st.st_size : 0;
    s->buf = buf;
    s->options = options;
    if (options.checkFirst) err = readAhead(fd, s->limit, buf, options);
  }
  FILE* fp = nullptr;
  if (!err) {
    cookie_io_functions_t io = {readStreamRead, nullptr, nullptr, readStreamClose};
    fp = fopencookie(s, "r", io);
    if (!fp) err = errno ? errno : ENOMEM;
  }
  if (fp) {
    s->fp = fp;
    try {
      std::lock_guard<std::mutex> lock(streamsLock);
      openStreams()[fp] = static_cast<unsigned long long>(s->limit);
    } catch (...) {
      // Only the size is not known then; the stream reads as before.
    }
    return fp;
  }
  ::close(fd);
  std::free(buf);
  delete s;
  errno = err;
  return nullptr;
}

unsigned long long WPtextReadSize(FILE* fp) {
  std::lock_guard<std::mutex> lock(streamsLock);
  const auto& streams = openStreams();
  const auto it = streams.find(fp);
  return it == streams.end() ? 0 : it->second;
}
