/*
 * Asks the kernel for huge pages over the whole pages inside a large buffer.
 */
#include "hugepages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void vq_adviseHugePages(void* p, size_t n) {
  constexpr size_t kHuge = 2 * 1024 * 1024;
  if (n < 2 * kHuge) return;
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Begin rounds up, end down: only pages wholly inside [p, p + n) are advised.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + n) & ~(page - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
