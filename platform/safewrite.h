// Writing a text file in Windows text mode without ever losing the old one.
//
// Each LF is written as CR LF. A regular file is written one of two ways:
//
//   replaced  the bytes go to a new file in the same folder that has no name
//             until it is complete (O_TMPFILE; where the file system lacks
//             it, a hidden temporary name that a failure removes). At fclose
//             it is flushed to disk, given the old file's owner, group, mode,
//             extended attributes and ACL, and only then takes the old
//             file's place: named .<name>.XXXXXX and at once renamed over
//             it. A kill between the two leaves that name, holding the whole
//             new text; a kill before leaves nothing but that hidden name
//             where the file system lacks O_TMPFILE.
//   in place  when the old file cannot be replaced without losing something:
//             its folder cannot be written, it has other hard links, or its
//             owner or any other attribute cannot be given to a new file.
//             The old bytes are kept in memory; room is made before each
//             write (posix_fallocate, nothing is cut); the file is cut to the
//             new length only after the new bytes are on disk. On any failure
//             the old bytes are put back; a kill leaves the file part written.
//
// Either way a failure is reported by fputs or fclose (EOF, errno set), and
// fclose succeeds only once the new text is on disk (fsync, where the file
// system has it). A failure up to the moment the new text takes the file's
// place leaves the old file with its bytes. After that moment the file holds
// the new text whole, and:
//   - the folder's fsync after the rename fails: reported, since the rename
//     may not survive a crash (which would bring the old file back);
//   - the close fails: no failure once an fsync has put the bytes on disk;
//     where nothing could sync them, the close is the last word on the
//     writes and its failure is reported.
// Only regular files are written: a FIFO, a device or a socket (also at the
// end of a symbolic link) fails to open at once (ENODEV), without opening it.
#pragma once
#include <cstdio>
#include <string>

struct WPwriteOptions {
  // False: always give the new file a hidden temporary name, as on a file
  // system without unnamed files.
  bool unnamedNewFile = true;
  // For tests: a late step that is done and then reported failed (EIO), as
  // the system may report it.
  enum class Fault { None, FolderSync, Close };
  Fault fault = Fault::None;
};

// Opens the file at a file-system path (symbolic links followed) for
// writing. NULL with errno set when it cannot be written at all.
FILE* WPopenTextWrite(const std::string& path, const WPwriteOptions& options = WPwriteOptions());
