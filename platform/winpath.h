// Paths between the program's Shift_JIS (code page 932) and the file
// system's UTF-8, and the user's home folder.
//
// No conversion is lossy: a text that cannot be converted exactly is never
// turned into another path.
#pragma once
#include <string>

// Shift_JIS path -> UTF-8. *ok (if given) is false when the bytes are not
// valid Shift_JIS; the result is then empty.
std::string WPtoNativePath(const char* sjisPath, bool* ok);

// UTF-8 path -> Shift_JIS. *ok (if given) is false when a name holds a
// character Shift_JIS cannot hold (or bytes that are not UTF-8). Each such
// character comes back as the byte 0xFF, which no Shift_JIS path holds: the
// text then opens nothing, and never names another file.
std::string WPfromNativePath(const char* utf8Path, bool* ok);

// The user's home folder as a file-system path: $HOME, else the password
// database entry, else "/".
std::string WPhomeFolder();

// "~" and "~/rest" with the home folder in place of the "~"; any other
// path as it is.
std::string WPexpandHome(const std::string& path);
