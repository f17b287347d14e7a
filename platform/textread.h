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
// much another program writes to it meanwhile. A file that reports size 0
// (those under /proc) is read to its end.
FILE* WPopenTextRead(const std::string& path);

// The size of the file behind a stream of WPopenTextRead when it was
// opened, CR LF counted as two bytes: the stream gives no more bytes than
// that. 0 for a file that reported size 0, and for any other stream.
unsigned long long WPtextReadSize(FILE* fp);
