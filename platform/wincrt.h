// Windows-style text-mode file streams and path conversion.
//
// The program opens files the way a Windows C program does: fopen(path, "rt")
// and fopen(path, "wt") with Shift_JIS (code page 932) paths. Including this
// header makes fopen mean WPfopen; the stream it returns is a real FILE*, so
// fgets, fputs, ferror and fclose are the ordinary C library functions.
//
//   "rt", "r"  the whole file is read at open; each CR LF becomes LF. A file
//              holding a NUL byte is refused (NULL, errno EILSEQ).
//   "wt", "w"  each LF is written as CR LF. A regular file is replaced
//              atomically at fclose (new file in the same folder, fsync,
//              old permission bits, rename); on any failure the old file is
//              left as it was and fputs or fclose reports EOF. Devices, FIFOs
//              and files in a folder we cannot write are written in place.
//   others     passed to the C library's fopen as they are.
//
// A path that is not valid Shift_JIS fails to open (NULL, errno EILSEQ).
#ifndef VELQUIST_PLATFORM_WINCRT_H
#define VELQUIST_PLATFORM_WINCRT_H

#include <cstdio>
#include <string>

FILE* WPfopen(const char* path, const char* mode);

// Shift_JIS (code page 932) path -> the file system's UTF-8. *ok (if given) is
// false when the bytes are not valid Shift_JIS; what could not be converted
// then comes back as '?'.
std::string WPtoNativePath(const char* sjisPath, bool* ok);

// UTF-8 file system path -> Shift_JIS. *ok (if given) is false when a name
// holds characters Shift_JIS cannot hold (or bytes that are not UTF-8); they
// come back as '?'.
std::string WPfromNativePath(const char* utf8Path, bool* ok);

// The user's home folder as a file system (UTF-8) path: $HOME, else the
// password database entry, else "/".
std::string WPhomeFolder();

#ifndef VELQUIST_WINCRT_KEEP_LIBC_FOPEN
#define fopen WPfopen
#endif

#endif
