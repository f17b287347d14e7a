/*
 * Picks a stream by fopen mode after the Shift_JIS path becomes UTF-8; this define keeps fopen the
 * C library's own here, which the last branch needs.
 */
#define VELQUIST_WINCRT_KEEP_LIBC_FOPEN
#include "wincrt.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "safewrite.h"
#include "textread.h"
#include "winpath.h"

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
  // Only these exact strings match, so "rb" or "r+" reach the C library unchanged.
  if (std::strcmp(mode, "rt") == 0 || std::strcmp(mode, "r") == 0) return WPopenTextRead(native, WPtextReadDefaults());
  if (std::strcmp(mode, "wt") == 0 || std::strcmp(mode, "w") == 0) return WPopenTextWrite(native);
  return std::fopen(native.c_str(), mode);
}

unsigned long long WPsizeAtOpen(FILE* fp) { return fp ? WPtextReadSize(fp) : 0; }
