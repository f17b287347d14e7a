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

// Appends the file to the editor in pieces of at most 255 bytes, none ending
// inside a double-byte character. False on a read error.
bool read_file_into_editor(FILE* fp) {
  newtext_000->setProperty(_WSNlabelString(), WSCvariant(""));
  char buf[256];
  size_t held = 0;  // a lead byte kept back from the previous piece
  while (fgets(buf + held, static_cast<int>(sizeof buf - held), fp)) {
    const size_t len = held + std::strlen(buf + held);
    // A piece starts on a character boundary; keep back a lead byte that ends it.
    size_t keep = 0;
    for (size_t i = 0; i < len;) {
      if (!isLeadByte(static_cast<unsigned char>(buf[i]))) {
        ++i;
      } else if (i + 1 == len) {
        keep = 1;
        break;
      } else {
        i += 2;
      }
    }
    const char last = buf[len - keep];
    buf[len - keep] = '\0';
    if (len - keep > 0) newtext_000->addString(buf, -2);
    buf[len - keep] = last;
    if (keep) buf[0] = last;
    held = keep;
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
