// Small helpers over POSIX calls, shared by the file streams.
#pragma once
#include <cerrno>
#include <cstddef>

#include <sys/types.h>

// Runs cleanup (a close, an unlink, a free) and leaves errno as it was, so
// that the cause of a failure reaches the caller.
template <class Cleanup>
void WPkeepErrno(Cleanup&& cleanup) {
  const int saved = errno;
  cleanup();
  errno = saved;
}

// Writes all n bytes, at offset or, when offset is negative, at the file
// position; goes on after short writes and EINTR. False with errno set.
bool WPwriteAll(int fd, const char* p, size_t n, off_t offset = -1);

// Reads up to n bytes at offset, fewer only at the end of the file; goes on
// after short reads and EINTR. The count, or -1 with errno set.
ssize_t WPreadAll(int fd, char* p, size_t n, off_t offset);
