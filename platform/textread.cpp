#include "textread.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hugepages.h"
#include "posixio.h"

namespace {

struct ReadStream {
  char* data;  // malloc'd
  size_t size;
  size_t pos;
};

// A buffer for the whole file. A large one asks for huge pages: the page
// faults of filling a fresh 10 MB buffer cost more than reading it.
char* allocBuffer(size_t n) {
  char* p = static_cast<char*>(std::malloc(n));
  if (p) vq_adviseHugePages(p, n);
  return p;
}

ssize_t readStreamRead(void* cookie, char* buf, size_t n) {
  ReadStream* s = static_cast<ReadStream*>(cookie);
  const size_t k = std::min(n, s->size - s->pos);
  std::memcpy(buf, s->data + s->pos, k);
  s->pos += k;
  return static_cast<ssize_t>(k);
}

int readStreamSeek(void* cookie, off64_t* offset, int whence) {
  ReadStream* s = static_cast<ReadStream*>(cookie);
  off64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<off64_t>(s->pos);
  else if (whence == SEEK_END) base = static_cast<off64_t>(s->size);
  else if (whence != SEEK_SET) {
    errno = EINVAL;
    return -1;
  }
  const off64_t to = base + *offset;
  if (to < 0) {
    errno = EINVAL;
    return -1;
  }
  s->pos = std::min(static_cast<size_t>(to), s->size);
  *offset = static_cast<off64_t>(s->pos);
  return 0;
}

int readStreamClose(void* cookie) {
  ReadStream* s = static_cast<ReadStream*>(cookie);
  std::free(s->data);
  delete s;
  return 0;
}

// Turns each CR LF into LF in place; returns the new length.
size_t crlfToLf(char* d, size_t n) {
  size_t in = 0, out = 0;
  while (in < n) {
    const char* cr = static_cast<const char*>(std::memchr(d + in, '\r', n - in));
    const size_t end = cr ? static_cast<size_t>(cr - d) : n;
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
  }
  return out;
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

}  // namespace

FILE* WPopenTextRead(const std::string& path) {
  struct stat st;
  const int fd = openRegular(path, &st);
  if (fd < 0) return nullptr;
  // Read it whole. The size is a hint only: the file may be growing.
  size_t cap = 64 * 1024;
  if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) < static_cast<unsigned long long>(SIZE_MAX / 2))
    cap = static_cast<size_t>(st.st_size) + 1;  // + 1: the read that sees the end needs room
  char* data = allocBuffer(cap);
  size_t len = 0;
  int err = data ? 0 : ENOMEM;
  while (!err) {
    if (len == cap) {
      char* bigger = cap <= SIZE_MAX / 2 ? static_cast<char*>(std::realloc(data, cap * 2)) : nullptr;
      if (!bigger) {
        err = ENOMEM;
        break;
      }
      data = bigger;
      cap *= 2;
    }
    const ssize_t n = WPreadAll(fd, data + len, cap - len, static_cast<off_t>(len));
    if (n < 0) err = errno;
    else if (n == 0) break;
    else len += static_cast<size_t>(n);
  }
  ::close(fd);
  if (!err && std::memchr(data, '\0', len)) err = EILSEQ;
  ReadStream* s = err ? nullptr : new (std::nothrow) ReadStream{data, crlfToLf(data, len), 0};
  FILE* fp = nullptr;
  if (s) {
    cookie_io_functions_t io = {readStreamRead, nullptr, readStreamSeek, readStreamClose};
    fp = fopencookie(s, "r", io);
  }
  if (!fp) {
    std::free(data);
    delete s;
    errno = err ? err : ENOMEM;
  }
  return fp;
}
