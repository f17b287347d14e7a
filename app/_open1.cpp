// Open: read a text file into the editor, after offering to save unsaved text.
#include <cstdio>
#include <cstring>

#include "WSCfunctionRegister.h"
#include "_newwin000.h"
#include "_procedures.h"
#include "wincrt.h"

namespace {

WSCfunctionRegister op("open1", open1);

bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }

// Of n bytes that begin on a character boundary, the bytes that end on one:
// after the last byte that cannot lead (a single byte or a trail ends a
// character), lead-range bytes pair up, and an odd one out waits for its trail.
size_t wholeCharacters(const char* p, size_t n) {
  size_t run = 0;
  while (run < n && isLeadByte(static_cast<unsigned char>(p[n - 1 - run]))) ++run;
  return n - run % 2;
}

// Appends the file to the editor in pieces of at most 255 bytes, none ending
// inside a double-byte character. A piece is what one fread gives, several
// lines at a time, so the appends follow the size of the file and not its
// count of lines. False on a read error.
bool read_file_into_editor(FILE* fp) {
  newtext_000->setProperty(_WSNlabelString(), WSCvariant(""));
  newtext_000->reserveString(WPsizeAtOpen(fp));
  char buf[256];
  size_t held = 0;  // a lead byte kept back from the previous piece
  size_t got = 0;
  while ((got = fread(buf + held, 1, sizeof buf - 1 - held, fp)) > 0) {
    const size_t len = held + got;
    const size_t whole = wholeCharacters(buf, len);
    const char last = buf[whole];
    buf[whole] = '\0';
    if (whole > 0) newtext_000->addString(buf, -2);
    buf[whole] = last;
    held = len - whole;
    if (held) buf[0] = last;
  }
  if (held) {
    buf[1] = '\0';
    newtext_000->addString(buf, -2);
  }
  return !ferror(fp);
}

}  // namespace

void open1(WSCbase*) {
  if (!save_before_discard()) return;
  if (newfile_000->popup() != 1) return;
  WSCstring path(newfile_000->getFileName());
  FILE* fp = fopen(path, "rt");
  if (!fp) {
    newmess_003->popup();
    return;
  }
  const bool read = read_file_into_editor(fp);
  fclose(fp);
  if (!read) {
    // Keep the old path and an edited state, so that Save cannot write
    // the part that was read over the file.
    newmess_003->popup();
    return;
  }
  full_path = path;
  text_update = 0;
  set_title_from(newfile_000);
  WSCvariant text = newtext_000->getProperty(_WSNlabelString());
  if (static_cast<char*>(text)[0] == '\0') enable_inputs();
}
