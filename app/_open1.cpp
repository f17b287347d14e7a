// Open: read a text file into the editor, after offering to save unsaved text.
#include <cstdio>
#include <cstring>
#include <new>

#include "WSCfunctionRegister.h"
#include "_newwin000.h"
#include "_procedures.h"
#include "wincrt.h"

namespace {

WSCfunctionRegister op("open1", open1);

// Appends the file to the editor in pieces of at most 255 bytes, none ending
// inside a character: a piece ends where the codec's characters end, and a
// last lead byte, which may pair with the next byte, waits for the next
// piece. A piece is what one fread gives, several lines at a time, so the
// appends follow the size of the file and not its count of lines. False on
// a read error.
bool read_file_into_editor(FILE* fp) {
  newtext_000->reserveString(WPsizeAtOpen(fp));
  char buf[256];
  size_t held = 0;  // a lead byte kept back from the previous piece
  size_t got = 0;
  while ((got = fread(buf + held, 1, sizeof buf - 1 - held, fp)) > 0) {
    const size_t len = held + got;
    const size_t whole = WSGFwholeCharacters(buf, len);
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

// How the inputs look: plain or engraved, enabled or not.
struct Inputs {
  WSCvariant emboss, back0, det0, back1, det1, button;
};

Inputs inputs_now() {
  return {newvlab_000->getProperty(_WSNemboss()),   newvifi_000->getProperty(_WSNbackColor()),
          newvifi_000->getProperty(_WSNdet()),      newvifi_001->getProperty(_WSNbackColor()),
          newvifi_001->getProperty(_WSNdet()),      newvbtn_000->getProperty(_WSNdet())};
}

void set_inputs(const Inputs& inputs) {
  newvlab_000->setProperty(_WSNemboss(), inputs.emboss);
  newvifi_000->setProperty(_WSNbackColor(), inputs.back0);
  newvifi_000->setProperty(_WSNdet(), inputs.det0);
  newvifi_001->setProperty(_WSNbackColor(), inputs.back1);
  newvifi_001->setProperty(_WSNdet(), inputs.det1);
  newvbtn_000->setProperty(_WSNdet(), inputs.button);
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
  // The editor keeps its text (not a copy), caret and history until the
  // whole file is in; a failure at any point, memory too, puts all back.
  const int state = text_update;
  Inputs before;
  bool kept = false, read = false;
  try {
    before = inputs_now();
    kept = true;
    newtext_000->clearKeeping();
    read = read_file_into_editor(fp);
  } catch (const std::bad_alloc&) {
    read = false;
  }
  fclose(fp);
  if (!read) {
    if (kept) {
      newtext_000->restoreKept();
      text_update = state;
      set_inputs(before);
    }
    newmess_003->popup();
    return;
  }
  newtext_000->dropKept();
  full_path = path;
  text_update = 0;
  set_title_from(newfile_000);
  WSCvariant text = newtext_000->getProperty(_WSNlabelString());
  if (static_cast<char*>(text)[0] == '\0') enable_inputs();
}
