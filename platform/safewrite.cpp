#include "safewrite.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "posixio.h"

namespace {

constexpr size_t kWriteBuffer = 64 * 1024;
constexpr const char* kAclXattr = "system.posix_acl_access";

using Xattrs = std::vector<std::pair<std::string, std::string>>;

enum class Way {
  Replace,  // a new file takes the old one's place at fclose
  InPlace,  // the old file is overwritten, its bytes kept to put back
};

struct WriteStream {
  Way way = Way::Replace;
  int fd = -1;
  int err = 0;             // the first failure; 0 while all is well
  std::string target;      // the file written (symbolic links resolved)
  std::string temp;        // Replace: the new file's hidden name, empty while it has none
  bool hadOld = false;     // target existed
  struct stat old {};      // and was this
  Xattrs oldXattrs;        // Replace: the old file's extended attributes, its ACL last
  std::unique_ptr<char[]> oldBytes;  // InPlace: the old file's bytes
  size_t oldSize = 0;
  off_t written = 0;       // InPlace: bytes written from the start
  bool synced = false;     // an fsync put the new bytes on disk
  WPwriteOptions::Fault fault = WPwriteOptions::Fault::None;
  char buf[kWriteBuffer];  // translated bytes not yet written
  size_t used = 0;
};

bool fail(WriteStream* s, int e) {
  if (!s->err) s->err = e ? e : EIO;
  return false;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A fresh hidden name beside path: .<name>.XXXXXX, the name cut (at a
// character boundary) so that the whole stays a valid name.
std::string hiddenNameBeside(const std::string& path) {
  const std::string name = nameOf(path);
  size_t keep = std::min<size_t>(name.size(), 200);
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char r[6];
  if (::getrandom(r, sizeof r, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof r)) {
    static unsigned long counter = 0;
    unsigned long x = static_cast<unsigned long>(::time(nullptr)) ^ (static_cast<unsigned long>(::getpid()) << 16) ^
                      (++counter * 2654435761UL);
    for (unsigned char& c : r) {
      c = static_cast<unsigned char>(x);
      x = x * 6364136223846793005UL + 1442695040888963407UL;
      x ^= x >> 29;
    }
  }
  std::string suffix;
  for (unsigned char c : r) suffix += kChars[c % (sizeof kChars - 1)];
  const size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "." + name.substr(0, keep) + "." +
         suffix;
}

bool fsyncUnlessUnsupported(int fd, bool* synced = nullptr) {
  if (synced) *synced = false;
  if (::fsync(fd) == 0) {
    if (synced) *synced = true;
    return true;
  }
  // Some file systems cannot sync; that is no failure.
  return errno == EINVAL || errno == EROFS || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS;
}

// Makes a change of the folder's entries durable.
bool syncFolder(const std::string& dir, WPwriteOptions::Fault fault) {
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return true;  // a folder we may not read cannot be synced by us
  bool ok = fsyncUnlessUnsupported(dfd);
  if (fault == WPwriteOptions::Fault::FolderSync) {
    errno = EIO;
    ok = false;
  }
  WPkeepErrno([dfd] { ::close(dfd); });
  return ok;
}

// ---------------------------------------------------------------- attributes

// The extended attributes of a file (the ACL among them), the ACL last.
bool readXattrs(const std::string& path, Xattrs* out) {
  std::vector<char> names(1024);
  ssize_t n;
  while ((n = ::listxattr(path.c_str(), names.data(), names.size())) < 0 && errno == ERANGE) {
    const ssize_t need = ::listxattr(path.c_str(), nullptr, 0);
    if (need < 0) return false;
    names.resize(static_cast<size_t>(need) + 1024);
  }
  if (n < 0) return errno == ENOTSUP || errno == EOPNOTSUPP;  // none on this file system
  for (const char* name = names.data(); name < names.data() + n; name += std::strlen(name) + 1) {
    std::string value(256, '\0');
    ssize_t v;
    while ((v = ::getxattr(path.c_str(), name, &value[0], value.size())) < 0 && errno == ERANGE) {
      const ssize_t need = ::getxattr(path.c_str(), name, nullptr, 0);
      if (need < 0) return false;
      value.resize(static_cast<size_t>(need) + 256);
    }
    if (v < 0) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return false;
    }
    value.resize(static_cast<size_t>(v));
    out->emplace_back(name, std::move(value));
  }
  std::stable_partition(out->begin(), out->end(), [](const auto& x) { return x.first != kAclXattr; });
  return true;
}

bool sameXattr(int fd, const std::string& name, const std::string& value) {
  std::string now(value.size() + 1, '\0');
  const ssize_t n = ::fgetxattr(fd, name.c_str(), &now[0], now.size());
  return n == static_cast<ssize_t>(value.size()) && now.compare(0, value.size(), value) == 0;
}

// Gives the new file the old one's owner, group, mode, extended attributes
// and ACL, in that order: the ACL comes after the mode, whose group bits are
// the ACL's mask, so that the mode cannot widen the mask. Attributes the new
// file already has the same are left alone. False when any of them cannot be
// given; errno tells why.
bool giveOldAttributes(WriteStream* s) {
  struct stat now;
  if (::fstat(s->fd, &now) != 0) return false;
  if ((now.st_uid != s->old.st_uid || now.st_gid != s->old.st_gid) &&
      ::fchown(s->fd, s->old.st_uid, s->old.st_gid) != 0)
    return false;
  // An ACL the new file took from its folder, where the old file had none.
  const bool oldHasAcl = !s->oldXattrs.empty() && s->oldXattrs.back().first == kAclXattr;
  if (!oldHasAcl && ::fremovexattr(s->fd, kAclXattr) != 0 && errno != ENODATA && errno != ENOTSUP &&
      errno != EOPNOTSUPP)
    return false;
  if (::fchmod(s->fd, s->old.st_mode & 07777) != 0) return false;
  for (const auto& [name, value] : s->oldXattrs) {
    if (sameXattr(s->fd, name, value)) continue;
    if (::fsetxattr(s->fd, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

// ---------------------------------------------------------------- writing

bool writeOut(WriteStream* s, const char* p, size_t n) {
  if (n == 0) return true;  // an empty text: posix_fallocate refuses a length of 0
  if (s->way == Way::InPlace) {
    // Room first: on a full disk this fails before a byte of the old file changes.
    const int e = ::posix_fallocate(s->fd, s->written, static_cast<off_t>(n));
    if (e != 0) return fail(s, e);
    if (!WPwriteAll(s->fd, p, n, s->written)) return fail(s, errno);
    s->written += static_cast<off_t>(n);
    return true;
  }
  return WPwriteAll(s->fd, p, n) || fail(s, errno);
}

bool flushBuffer(WriteStream* s) {
  if (s->err) return false;
  const size_t n = s->used;
  s->used = 0;
  return writeOut(s, s->buf, n);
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
  while (!s->err && p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!put(s, p, static_cast<size_t>((lf ? lf : end) - p))) break;
    if (!lf) break;
    if (!put(s, "\r\n", 2)) break;
    p = lf + 1;
  }
  if (s->err) {
    // 0, never -1: the C library takes a negative count as bytes written.
    errno = s->err;
    return 0;
  }
  return static_cast<ssize_t>(n);
}

// ---------------------------------------------------------------- finishing

// In place: the new bytes are written; flush them, then cut the file to
// their length. On any failure, put the old bytes back.
bool finishInPlace(WriteStream* s, bool ok) {
  if (ok && !fsyncUnlessUnsupported(s->fd)) ok = fail(s, errno);
  if (ok && static_cast<size_t>(s->written) < s->oldSize && ::ftruncate(s->fd, s->written) != 0) ok = fail(s, errno);
  if (ok && !fsyncUnlessUnsupported(s->fd, &s->synced)) ok = fail(s, errno);
  if (ok) return true;
  // The room made for the new bytes covers the old ones: this write needs no
  // new space.
  WPkeepErrno([s] {
    if (WPwriteAll(s->fd, s->oldBytes.get(), s->oldSize, 0)) (void)!::ftruncate(s->fd, static_cast<off_t>(s->oldSize));
    ::fsync(s->fd);
  });
  return false;
}

// Gives the unnamed new file a name: the target's itself when there is no
// old file, else a hidden one that the rename then moves over the target
// (a link cannot replace a name, and a rename needs one to start from).
bool nameNewFile(WriteStream* s) {
  const std::string proc = "/proc/self/fd/" + std::to_string(s->fd);
  auto link = [&](const std::string& name) {
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    return errno == ENOENT && ::linkat(s->fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
  };
  if (!s->hadOld && link(s->target)) return true;
  if (!s->hadOld && errno != EEXIST) return false;
  for (int tries = 0; tries < 100; ++tries) {
    const std::string name = hiddenNameBeside(s->target);
    if (link(name)) {
      s->temp = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool finishReplace(WriteStream* s, bool ok) {
  if (ok && ::fsync(s->fd) != 0) ok = fail(s, errno);
  s->synced = ok;
  // Writing may have taken set-user-ID bits or a capability off the file.
  if (ok && s->hadOld && !giveOldAttributes(s)) ok = fail(s, errno);
  if (ok && s->temp.empty() && !nameNewFile(s)) ok = fail(s, errno);
  // Unless nameNewFile gave it the target's name itself, it takes the target's place.
  if (ok && !s->temp.empty() && ::rename(s->temp.c_str(), s->target.c_str()) != 0) ok = fail(s, errno);
  if (!ok) {
    // The old file is as it was.
    if (!s->temp.empty()) WPkeepErrno([s] { ::unlink(s->temp.c_str()); });
    return false;
  }
  s->temp.clear();
  // The new text has taken the file's place; the old one is gone. Should the
  // rename not be on disk, a crash could still bring the old file back: the
  // save is not done, and says so.
  if (!syncFolder(folderOf(s->target), s->fault)) return fail(s, errno);
  return true;
}

int writeStreamClose(void* cookie) {
  std::unique_ptr<WriteStream> s(static_cast<WriteStream*>(cookie));
  bool ok = flushBuffer(s.get());
  switch (s->way) {
    case Way::InPlace: ok = finishInPlace(s.get(), ok); break;
    case Way::Replace: ok = finishReplace(s.get(), ok); break;
  }
  bool closed = ::close(s->fd) == 0;
  if (s->fault == WPwriteOptions::Fault::Close) {
    errno = EIO;
    closed = false;
  }
  // After an fsync has put the new bytes on disk, a failing close takes
  // nothing back; else it may be the only word on a write that failed.
  if (!closed && ok && !s->synced) ok = fail(s.get(), errno);
  if (ok) return 0;
  errno = s->err;
  return -1;
}

// ---------------------------------------------------------------- opening

// Follows symbolic links at the last component of path. Sets *exists and *st
// for what it ends at; false (errno set) when the path cannot be used.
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

FILE* makeFile(std::unique_ptr<WriteStream> s) {
  cookie_io_functions_t io = {nullptr, writeStreamWrite, nullptr, writeStreamClose};
  FILE* fp = fopencookie(s.get(), "w", io);
  if (!fp) {
    if (!s->temp.empty()) ::unlink(s->temp.c_str());
    ::close(s->fd);
    errno = ENOMEM;
    return nullptr;
  }
  s.release();
  return fp;
}

FILE* failOpen(std::unique_ptr<WriteStream> s) {
  WPkeepErrno([&s] {
    if (!s->temp.empty()) ::unlink(s->temp.c_str());
    if (s->fd >= 0) ::close(s->fd);
  });
  return nullptr;
}

FILE* openInPlace(std::unique_ptr<WriteStream> s) {
  s->way = Way::InPlace;
  // Read access too: the old bytes are kept to be put back.
  // Without waiting, should a FIFO or device have taken the file's name meanwhile.
  s->fd = ::open(s->target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (s->fd < 0) return nullptr;
  struct stat st;
  if (::fstat(s->fd, &st) != 0) return failOpen(std::move(s));
  if (!S_ISREG(st.st_mode)) {
    errno = ENODEV;
    return failOpen(std::move(s));
  }
  s->oldSize = static_cast<size_t>(st.st_size);
  s->oldBytes.reset(new (std::nothrow) char[s->oldSize ? s->oldSize : 1]);
  if (!s->oldBytes) {
    errno = ENOMEM;
    return failOpen(std::move(s));
  }
  const ssize_t n = WPreadAll(s->fd, s->oldBytes.get(), s->oldSize, 0);
  if (n < 0) return failOpen(std::move(s));
  s->oldSize = static_cast<size_t>(n);
  return makeFile(std::move(s));
}

// The new file, beside the target: unnamed where the file system allows,
// else under a hidden name. Created for the owner alone when it replaces a
// file (it takes that file's mode later), else with the usual mode of a new
// file (0666 less the umask, or the folder's default ACL).
int createNewFile(WriteStream* s, const WPwriteOptions& options) {
  const mode_t mode = s->hadOld ? 0600 : 0666;
  if (options.unnamedNewFile) {
    const int fd = ::open(folderOf(s->target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // Naming it later goes through /proc.
    if (fd >= 0 && ::access(("/proc/self/fd/" + std::to_string(fd)).c_str(), F_OK) == 0) return fd;
    if (fd >= 0) ::close(fd);
    else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  }
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = hiddenNameBeside(s->target);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    if (fd >= 0) {
      s->temp = std::move(name);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

FILE* openWrite(const std::string& path, const WPwriteOptions& options) {
  std::unique_ptr<WriteStream> s(new (std::nothrow) WriteStream);
  if (!s) {
    errno = ENOMEM;
    return nullptr;
  }
  s->target = path;
  s->fault = options.fault;
  bool exists = false;
  struct stat st;
  if (!resolveTarget(s->target, &exists, &st)) return nullptr;
  if ((exists && S_ISDIR(st.st_mode)) || nameOf(s->target).empty()) {
    errno = EISDIR;
    return nullptr;
  }
  // A FIFO could keep the save waiting on its reader, or end it half
  // written; a device would take the text and keep nothing of it.
  if (exists && !S_ISREG(st.st_mode)) {
    errno = ENODEV;
    return nullptr;
  }
  // A file we may not write stays as it is, as it would with a plain open.
  if (exists && ::euidaccess(s->target.c_str(), W_OK) != 0) return nullptr;
  s->hadOld = exists;
  s->old = st;
  // Another name of the file would keep the old text if it were replaced.
  if (exists && st.st_nlink > 1) return openInPlace(std::move(s));
  // Attributes we cannot even read could not be carried over.
  if (exists && !readXattrs(s->target, &s->oldXattrs)) return openInPlace(std::move(s));

  s->fd = createNewFile(s.get(), options);
  if (s->fd < 0) {
    // The folder is closed to us, but the file is not.
    if (exists && (errno == EACCES || errno == EPERM || errno == EROFS)) return openInPlace(std::move(s));
    return nullptr;
  }
  // What the new file cannot carry of the old one's, writing in place keeps.
  if (exists && !giveOldAttributes(s.get())) {
    if (!s->temp.empty()) ::unlink(s->temp.c_str());
    ::close(s->fd);
    s->temp.clear();
    s->fd = -1;
    return openInPlace(std::move(s));
  }
  s->way = Way::Replace;
  return makeFile(std::move(s));
}

}  // namespace

FILE* WPopenTextWrite(const std::string& path, const WPwriteOptions& options) { return openWrite(path, options); }
