// Reading a text file in Windows text mode: the whole file is read at open,
// each CR LF becomes LF, and the stream hands out what is left.
#pragma once
#include <cstdio>
#include <string>

// Opens the file at a file-system path. Only a regular file opens; a
// folder (EISDIR), a FIFO, a device or a socket (ENODEV) fails at once,
// without waiting for a writer. A file holding a NUL byte is refused
// (EILSEQ): the program keeps its text NUL-terminated. NULL with errno set
// on failure.
FILE* WPopenTextRead(const std::string& path);
