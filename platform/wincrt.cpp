// Windows-style text-mode file streams on POSIX (see wincrt.h).
#define VELQUIST_WINCRT_KEEP_LIBC_FOPEN
#include "wincrt.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <iconv.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------- encodings

bool isAscii(const char* s) {
  for (; *s; ++s)
    if (static_cast<unsigned char>(*s) >= 0x80) return false;
  return true;
}

// Length of the UTF-8 sequence at p (at most n bytes); 1 for a byte that does
// not start a well-formed sequence.
size_t utf8Length(const char* p, size_t n) {
  const unsigned char c = static_cast<unsigned char>(p[0]);
  size_t len = 1;
  if (c >= 0xC2 && c <= 0xDF) len = 2;
  else if (c >= 0xE0 && c <= 0xEF) len = 3;
  else if (c >= 0xF0 && c <= 0xF4) len = 4;
  if (len > n) return 1;
  for (size_t i = 1; i < len; ++i)
    if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
  return len;
}

// Converts with iconv. Input that cannot be converted becomes '?' and clears
// *ok. fromUtf8 says how far to skip over such input: one UTF-8 character, or
// else one byte (a Shift_JIS trail byte may be an ASCII character of its own).
std::string convert(const char* to, const char* from, bool fromUtf8, const char* text, bool* ok) {
  *ok = true;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    *ok = false;
    return std::string();
  }
  size_t inLeft = std::strlen(text);
  char* in = const_cast<char*>(text);
  std::string out(inLeft * 3 / 2 + 16, '\0');
  size_t used = 0;
  while (inLeft > 0) {
    char* o = &out[used];
    size_t oLeft = out.size() - used;
    const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    used = out.size() - oLeft;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else {  // EILSEQ, or EINVAL for a sequence cut short at the end
      *ok = false;
      const size_t skip = fromUtf8 ? utf8Length(in, inLeft) : 1;
      in += skip;
      inLeft -= skip;
      if (used == out.size()) out.resize(out.size() * 2);
      out[used++] = '?';
    }
  }
  iconv_close(cd);
  out.resize(used);
  return out;
}

// ---------------------------------------------------------------- reading

struct ReadStream {
  char* data;
  size_t size;
  size_t pos;
  size_t mapped;  // length of data's own mapping, 0 when it came from malloc
};

// Large known sizes get a mapping of their own that may use huge pages: the
// page faults of filling a fresh 10 MB buffer cost more than reading it.
constexpr size_t kHugeBuffer = 2 * 1024 * 1024;

char* allocBuffer(size_t n, size_t* mapped) {
  *mapped = 0;
  if (n >= kHugeBuffer) {
    void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
      ::madvise(p, n, MADV_HUGEPAGE);
      *mapped = n;
      return static_cast<char*>(p);
    }
  }
  return static_cast<char*>(std::malloc(n));
}

void freeBuffer(char* p, size_t mapped) {
  if (mapped) ::munmap(p, mapped);
  else std::free(p);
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
  freeBuffer(s->data, s->mapped);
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

FILE* openRead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return nullptr;
  }
  // Read it whole. The size is a hint only: the file may be growing, or be a
  // pipe or a /proc file that reports 0.
  size_t cap = 64 * 1024;
  if (S_ISREG(st.st_mode) && st.st_size > 0 &&
      static_cast<unsigned long long>(st.st_size) < static_cast<unsigned long long>(SIZE_MAX / 2))
    cap = static_cast<size_t>(st.st_size) + 1;  // + 1: the read that sees the end needs room
  size_t mapped = 0;
  char* data = allocBuffer(cap, &mapped);
  size_t len = 0;
  int err = data ? 0 : ENOMEM;
  while (!err) {
    if (len == cap) {
      char* bigger = cap <= SIZE_MAX / 2 ? static_cast<char*>(std::malloc(cap * 2)) : nullptr;
      if (!bigger) {
        err = ENOMEM;
        break;
      }
      std::memcpy(bigger, data, len);
      freeBuffer(data, mapped);
      mapped = 0;
      data = bigger;
      cap *= 2;
    }
    const ssize_t n = ::read(fd, data + len, cap - len);
    if (n > 0) len += static_cast<size_t>(n);
    else if (n == 0) break;
    else if (errno != EINTR) err = errno;
  }
  ::close(fd);
  // The program keeps text NUL-terminated: a NUL byte would silently cut it.
  if (!err && std::memchr(data, '\0', len)) err = EILSEQ;
  if (err) {
    if (data) freeBuffer(data, mapped);
    errno = err;
    return nullptr;
  }
  ReadStream* s = new (std::nothrow) ReadStream{data, crlfToLf(data, len), 0, mapped};
  FILE* fp = nullptr;
  if (s) {
    cookie_io_functions_t io = {readStreamRead, nullptr, readStreamSeek, readStreamClose};
    fp = fopencookie(s, "r", io);
  }
  if (!fp) {
    freeBuffer(data, mapped);
    delete s;
    errno = ENOMEM;
  }
  return fp;
}

// ---------------------------------------------------------------- writing

constexpr size_t kWriteBuffer = 64 * 1024;

struct WriteStream {
  int fd = -1;
  bool atomic = false;     // write to temp, then rename over target
  bool failed = false;
  int err = 0;
  std::string target;      // the file replaced (symbolic links resolved)
  std::string temp;        // the new file while it is being written
  std::string dir;         // the folder of both
  bool hadOld = false;     // target existed: keep its permissions and owner
  struct stat old {};
  char* buf = nullptr;     // translated bytes not yet written
  size_t used = 0;
};

void fail(WriteStream* s, int e) {
  if (!s->failed) {
    s->failed = true;
    s->err = e;
  }
}

bool writeAll(WriteStream* s, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(s->fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
    } else if (w < 0 && errno == EINTR) {
      continue;
    } else {
      fail(s, w < 0 ? errno : EIO);
      return false;
    }
  }
  return true;
}

bool flushBuffer(WriteStream* s) {
  if (s->failed) return false;
  const size_t n = s->used;
  s->used = 0;
  return writeAll(s, s->buf, n);
}

bool put(WriteStream* s, const char* p, size_t n) {
  while (n > 0) {
    if (s->used == kWriteBuffer && !flushBuffer(s)) return false;
    const size_t k = std::min(n, kWriteBuffer - s->used);
    std::memcpy(s->buf + s->used, p, k);
    s->used += k;
    p += k;
    n -= k;
  }
  return true;
}

ssize_t writeStreamWrite(void* cookie, const char* buf, size_t n) {
  WriteStream* s = static_cast<WriteStream*>(cookie);
  const char* p = buf;
  const char* end = buf + n;
  while (!s->failed && p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!put(s, p, static_cast<size_t>((lf ? lf : end) - p))) break;
    if (!lf) break;
    if (!put(s, "\r\n", 2)) break;
    p = lf + 1;
  }
  if (s->failed) {
    errno = s->err;
    return -1;
  }
  return static_cast<ssize_t>(n);
}

bool fsyncIgnoringUnsupported(int fd) {
  if (::fsync(fd) == 0) return true;
  // Devices, pipes and some file systems cannot sync; that is not a failure.
  return errno == EINVAL || errno == EROFS || errno == ENOTSUP || errno == EOPNOTSUPP;
}

mode_t currentUmask() {
  // /proc tells it without changing it; umask() itself can only set it.
  if (FILE* f = ::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned m = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f))
      found = std::sscanf(line, "Umask: %o", &m) == 1;
    std::fclose(f);
    if (found) return static_cast<mode_t>(m);
  }
  const mode_t m = ::umask(022);
  ::umask(m);
  return m;
}

// Gives the new file the old one's owner and permission bits (or those of a
// freshly created file). Owner is best effort; permission bits must stick
// unless the file system has none.
bool applyAttributes(WriteStream* s) {
  mode_t mode;
  if (s->hadOld) {
    struct stat now;
    if (::fstat(s->fd, &now) == 0 && (now.st_uid != s->old.st_uid || now.st_gid != s->old.st_gid)) {
      if (::fchown(s->fd, s->old.st_uid, s->old.st_gid) != 0)
        (void)!::fchown(s->fd, static_cast<uid_t>(-1), s->old.st_gid);
    }
    mode = s->old.st_mode & 07777;
  } else {
    mode = 0666 & ~currentUmask();
  }
  if (::fchmod(s->fd, mode) == 0) return true;
  if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP) return true;
  fail(s, errno);
  return false;
}

int writeStreamClose(void* cookie) {
  WriteStream* s = static_cast<WriteStream*>(cookie);
  bool ok = flushBuffer(s);
  if (ok && !(s->atomic ? ::fsync(s->fd) == 0 : fsyncIgnoringUnsupported(s->fd))) {
    fail(s, errno);
    ok = false;
  }
  if (ok && s->atomic) ok = applyAttributes(s);
  if (::close(s->fd) != 0 && ok) {
    fail(s, errno);
    ok = false;
  }
  if (s->atomic) {
    if (ok && ::rename(s->temp.c_str(), s->target.c_str()) != 0) {
      fail(s, errno);
      ok = false;
    }
    if (!ok) {
      ::unlink(s->temp.c_str());
    } else {
      // Make the rename itself durable.
      const int dfd = ::open(s->dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dfd >= 0) {
        if (!fsyncIgnoringUnsupported(dfd)) {
          fail(s, errno);
          ok = false;
        }
        ::close(dfd);
      }
    }
  }
  const int e = s->err;
  delete[] s->buf;
  delete s;
  if (ok) return 0;
  errno = e;
  return -1;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows symbolic links at the last component of path. Sets *exists and *st
// for what it ends at; returns false (errno set) when the path cannot be used.
bool resolveTarget(std::string& path, bool* exists, struct stat* st) {
  for (int hops = 0;; ++hops) {
    if (::lstat(path.c_str(), st) != 0) {
      if (errno != ENOENT) return false;  // ENOTDIR, ENAMETOOLONG, EACCES, ELOOP...
      *exists = false;
      return true;
    }
    if (!S_ISLNK(st->st_mode)) {
      *exists = true;
      return true;
    }
    if (hops == 40) {
      errno = ELOOP;
      return false;
    }
    std::string link(static_cast<size_t>(st->st_size > 0 ? st->st_size : 255) + 1, '\0');
    ssize_t n;
    while ((n = ::readlink(path.c_str(), &link[0], link.size())) >= static_cast<ssize_t>(link.size()))
      link.resize(link.size() * 2);
    if (n < 0) return false;
    link.resize(static_cast<size_t>(n));
    path = (link[0] == '/') ? link : folderOf(path) + "/" + link;
  }
}

FILE* makeWriteStream(WriteStream* s) {
  s->buf = new (std::nothrow) char[kWriteBuffer];
  FILE* fp = nullptr;
  if (s->buf) {
    cookie_io_functions_t io = {nullptr, writeStreamWrite, nullptr, writeStreamClose};
    fp = fopencookie(s, "w", io);
  }
  if (!fp) {
    ::close(s->fd);
    if (s->atomic) ::unlink(s->temp.c_str());
    delete[] s->buf;
    delete s;
    errno = ENOMEM;
  }
  return fp;
}

FILE* openInPlace(WriteStream* s) {
  s->fd = ::open(s->target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  if (s->fd < 0) {
    const int e = errno;
    delete s;
    errno = e;
    return nullptr;
  }
  s->atomic = false;
  return makeWriteStream(s);
}

FILE* openWrite(const std::string& path) {
  WriteStream* s = new (std::nothrow) WriteStream;
  if (!s) {
    errno = ENOMEM;
    return nullptr;
  }
  s->target = path;
  bool exists = false;
  struct stat st;
  if (!resolveTarget(s->target, &exists, &st)) {
    const int e = errno;
    delete s;
    errno = e;
    return nullptr;
  }
  const size_t slash = s->target.rfind('/');
  const std::string name = slash == std::string::npos ? s->target : s->target.substr(slash + 1);
  if ((exists && S_ISDIR(st.st_mode)) || name.empty()) {
    delete s;
    errno = EISDIR;
    return nullptr;
  }
  // Devices, FIFOs and sockets are written where they are.
  if (exists && !S_ISREG(st.st_mode)) return openInPlace(s);
  // A file we may not write stays as it is, as it would with a plain open.
  if (exists && ::euidaccess(s->target.c_str(), W_OK) != 0) {
    const int e = errno;
    delete s;
    errno = e;
    return nullptr;
  }
  s->dir = folderOf(s->target);
  s->hadOld = exists;
  s->old = st;
  if (exists) {
    // In a sticky folder (/tmp) only the owners may replace the file.
    struct stat dst;
    const uid_t me = ::geteuid();
    if (me != 0 && ::stat(s->dir.c_str(), &dst) == 0 && (dst.st_mode & S_ISVTX) &&
        st.st_uid != me && dst.st_uid != me)
      return openInPlace(s);
  }
  // The new file: .<name>.XXXXXX beside the target, its name kept short
  // enough (cut at a character boundary) to be a valid name itself.
  size_t keep = std::min<size_t>(name.size(), 200);
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  std::string temp = (slash == std::string::npos ? std::string() : s->target.substr(0, slash + 1)) + "." +
                     name.substr(0, keep) + ".XXXXXX";
  s->fd = ::mkostemp(&temp[0], O_CLOEXEC);
  if (s->fd < 0) {
    const int e = errno;
    // The folder is closed to us but the file is not: write it in place.
    if (exists && (e == EACCES || e == EPERM)) return openInPlace(s);
    delete s;
    errno = e;
    return nullptr;
  }
  s->temp = temp;
  s->atomic = true;
  return makeWriteStream(s);
}

}  // namespace

// ---------------------------------------------------------------- public

std::string WPtoNativePath(const char* sjisPath, bool* ok) {
  bool good = true;
  std::string out;
  if (!sjisPath) good = false;
  else if (isAscii(sjisPath)) out = sjisPath;
  else out = convert("UTF-8", "CP932", false, sjisPath, &good);
  if (ok) *ok = good;
  return out;
}

std::string WPfromNativePath(const char* utf8Path, bool* ok) {
  bool good = true;
  std::string out;
  if (!utf8Path) good = false;
  else if (isAscii(utf8Path)) out = utf8Path;
  else {
    out = convert("CP932", "UTF-8", true, utf8Path, &good);
    // Code page 932 has best-fit mappings (a yen sign becomes 0x5C, which
    // reads back as a backslash): only a name that comes back the same is
    // really held.
    bool back = false;
    if (good && convert("UTF-8", "CP932", false, out.c_str(), &back) != utf8Path) good = false;
  }
  if (ok) *ok = good;
  return out;
}

std::string WPhomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const struct passwd* pw = ::getpwuid(::getuid()))
    if (pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return "/";
}

FILE* WPfopen(const char* path, const char* mode) {
  if (!path || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  bool ok = false;
  const std::string native = WPtoNativePath(path, &ok);
  if (!ok) {
    errno = EILSEQ;
    return nullptr;
  }
  if (std::strcmp(mode, "rt") == 0 || std::strcmp(mode, "r") == 0) return openRead(native);
  if (std::strcmp(mode, "wt") == 0 || std::strcmp(mode, "w") == 0) return openWrite(native);
  return std::fopen(native.c_str(), mode);
}
