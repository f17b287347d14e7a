// The test program's operator new, which otherwise allocates as the library's does.
#include "failing_new.h"

#include <cstdlib>
#include <new>

namespace {
// Per thread: only the thread that armed it sees a failure, not Qt's own threads.
thread_local long countdown = -1;
}

namespace failingNew {
void failAt(long n) { countdown = n; }
bool stillArmed() {
  const bool armed = countdown >= 0;
  countdown = -1;
  return armed;
}
}  // namespace failingNew

void* operator new(std::size_t size) {
  if (countdown >= 0 && countdown-- == 0) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
