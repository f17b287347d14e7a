// Reading a text file in Windows text mode: each CR LF becomes LF. The file
// is read as the stream is read, through a bounded buffer, and no further
// than its size at open.
#pragma once
#include <cstdio>
#include <string>

// Opens the file at a file-system path. Only a regular file opens; a
// folder (EISDIR), a FIFO, a device or a socket (ENODEV) fails at once,
// without waiting for a writer. A file holding a NUL byte is refused
// (EILSEQ): the program keeps its text NUL-terminated. NULL with errno set
// on failure.
//
// The stream ends at the size the file had when it was opened, however
// much another program writes to it meanwhile. A file that ends before that
// size (cut meanwhile) fails to read (EIO), as does an I/O error or a NUL
// byte written after the check: fread stops short and ferror is set. A file
// that reports size 0 (those under /proc) is read to its end.
struct WPreadOptions {
  // False: the file is not read through before the stream reads it; the
  // stream's own read still refuses a NUL and a file that ends early.
  bool checkFirst = true;
  // For tests: what the reads meet from byte `faultAt` of the file on, by
  // default only the stream's read after the check:
  //   IoError  the read fails (EIO)
  //   Nul      a NUL byte stands at faultAt
  //   Shrunk   the file ends at faultAt
  enum class Fault { None, IoError, Nul, Shrunk };
  Fault fault = Fault::None;
  unsigned long long faultAt = 0;
  bool faultInCheck = false;  // the check meets it too
};
FILE* WPopenTextRead(const std::string& path, const WPreadOptions& options = WPreadOptions());

// The options of the streams that fopen opens for reading (wincrt.h):
// tests set a fault here to meet it through the program.
WPreadOptions& WPtextReadDefaults();

// The size of the file behind a stream of WPopenTextRead when it was
// opened, CR LF counted as two bytes: the stream gives no more bytes than
// that. 0 for a file that reported size 0, and for any other stream.
unsigned long long WPtextReadSize(FILE* fp);
