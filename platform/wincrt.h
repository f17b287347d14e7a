// Windows-style text-mode file streams.
//
// The program opens files the way a Windows C program does: fopen(path, "rt")
// and fopen(path, "wt") with Shift_JIS (code page 932) paths. Including this
// header makes fopen mean WPfopen; the stream it returns is a real FILE*, so
// fgets, fputs, ferror and fclose are the ordinary C library functions.
//
//   "rt", "r"  text-mode reading (textread.h): each CR LF becomes LF; only
//              regular files open; the stream ends at the file's size at
//              open, which WPsizeAtOpen tells; a file cut shorter
//              meanwhile is a read error (ferror).
//   "wt", "w"  text-mode writing (safewrite.h): each LF is written as CR LF;
//              only regular files open (no FIFO, no device);
//              a failure is reported by fputs or fclose and leaves the old
//              file with its bytes, unless it came after the new text took
//              the file's place (safewrite.h tells when).
//   others     passed to the C library's fopen as they are.
//
// A path that is not valid Shift_JIS fails to open (NULL, errno EILSEQ).
#ifndef VELQUIST_PLATFORM_WINCRT_H
#define VELQUIST_PLATFORM_WINCRT_H

#include <cstdio>

FILE* WPfopen(const char* path, const char* mode);

// For a stream opened for reading ("rt", "r"): the size of the file when it
// was opened, in bytes on disk (CR LF counts two), the most the stream
// reads. 0 when the file reported none (under /proc) or for another stream.
unsigned long long WPsizeAtOpen(FILE* fp);

#ifndef VELQUIST_WINCRT_KEEP_LIBC_FOPEN
#define fopen WPfopen
#endif

#endif
