#include "winpath.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <iconv.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// Stands for a character that Shift_JIS cannot hold: a byte that is no
// Shift_JIS character, lead or single.
constexpr char kUnheld = '\xFF';

bool isAscii(const char* s) {
  for (; *s; ++s)
    if (static_cast<unsigned char>(*s) >= 0x80) return false;
  return true;
}

// Length of the UTF-8 sequence at p (at most n bytes); 1 for a byte that does
// not start a well-formed sequence.
size_t utf8Length(const char* p, size_t n) {
  const unsigned char c = static_cast<unsigned char>(p[0]);
  size_t len = 1;
  if (c >= 0xC2 && c <= 0xDF) len = 2;
  else if (c >= 0xE0 && c <= 0xEF) len = 3;
  else if (c >= 0xF0 && c <= 0xF4) len = 4;
  if (len > n) return 1;
  for (size_t i = 1; i < len; ++i)
    if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
  return len;
}

// Converts with iconv. Input that cannot be converted becomes kUnheld and
// clears *ok. fromUtf8 says how far to skip over such input: one UTF-8
// character, or else one byte (a Shift_JIS trail byte may be an ASCII
// character of its own).
std::string convert(const char* to, const char* from, bool fromUtf8, const char* text, bool* ok) {
  *ok = true;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    *ok = false;
    return std::string();
  }
  size_t inLeft = std::strlen(text);
  char* in = const_cast<char*>(text);
  std::string out(inLeft * 3 / 2 + 16, '\0');
  size_t used = 0;
  while (inLeft > 0) {
    char* o = &out[used];
    size_t oLeft = out.size() - used;
    const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    used = out.size() - oLeft;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else {  // EILSEQ, or EINVAL for a sequence cut short at the end
      *ok = false;
      const size_t skip = fromUtf8 ? utf8Length(in, inLeft) : 1;
      in += skip;
      inLeft -= skip;
      if (used == out.size()) out.resize(out.size() * 2);
      out[used++] = kUnheld;
    }
  }
  iconv_close(cd);
  out.resize(used);
  return out;
}

// Shift_JIS of a UTF-8 text, character by character: each one that does not
// come back the same becomes kUnheld.
std::string heldCharacters(const char* utf8) {
  std::string out;
  const size_t n = std::strlen(utf8);
  for (size_t i = 0; i < n;) {
    const size_t len = utf8Length(utf8 + i, n - i);
    const std::string one(utf8 + i, len);
    bool ok = false, back = false;
    const std::string sjis = convert("CP932", "UTF-8", true, one.c_str(), &ok);
    if (ok && convert("UTF-8", "CP932", false, sjis.c_str(), &back) == one) out += sjis;
    else out += kUnheld;
    i += len;
  }
  return out;
}

}  // namespace

std::string WPtoNativePath(const char* sjisPath, bool* ok) {
  bool good = sjisPath != nullptr;
  std::string out;
  if (good) out = isAscii(sjisPath) ? sjisPath : convert("UTF-8", "CP932", false, sjisPath, &good);
  if (!good) out.clear();
  if (ok) *ok = good;
  return out;
}

std::string WPfromNativePath(const char* utf8Path, bool* ok) {
  bool good = utf8Path != nullptr;
  std::string out;
  if (good && isAscii(utf8Path)) {
    out = utf8Path;
  } else if (good) {
    out = convert("CP932", "UTF-8", true, utf8Path, &good);
    // Code page 932 has best-fit mappings (a yen sign becomes 0x5C, which
    // reads back as a backslash): only a name that comes back the same is
    // really held.
    bool back = false;
    if (!good || convert("UTF-8", "CP932", false, out.c_str(), &back) != utf8Path) {
      good = false;
      out = heldCharacters(utf8Path);
    }
  }
  if (ok) *ok = good;
  return out;
}

std::string WPhomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const struct passwd* pw = ::getpwuid(::getuid()))
    if (pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string WPexpandHome(const std::string& path) {
  if (path == "~") return WPhomeFolder();
  if (path.compare(0, 2, "~/") == 0) return WPhomeFolder() + path.substr(1);
  return path;
}
