/*
 * Retries write and pread past EINTR and short transfers until the whole range is done.
 */
#include "posixio.h"

#include <unistd.h>

bool WPwriteAll(int fd, const char* p, size_t n, off_t offset) {
  while (n > 0) {
    const ssize_t w = offset < 0 ? ::write(fd, p, n) : ::pwrite(fd, p, n, offset);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // Zero bytes written makes no progress, so it fails with errno set to EIO.
      if (w == 0) errno = EIO;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
    if (offset >= 0) offset += w;
  }
  return true;
}

ssize_t WPreadAll(int fd, char* p, size_t n, off_t offset) {
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd, p + done, n - done, offset + static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    // Zero means end of file: the count so far is returned.
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(done);
}
