// Memory for large buffers.
#pragma once
#include <cstddef>

// Asks for huge pages for the untouched memory [p, p + n): a large buffer filled for the
// first time then takes a few hundred page faults instead of one per 4 KB.
void vq_adviseHugePages(void* p, size_t n);
