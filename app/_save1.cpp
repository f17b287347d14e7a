// Save: write the document over its file, or ask for a name when it has none.
#include <cstdio>

#include "WSCfunctionRegister.h"
#include "_newwin000.h"
#include "_procedures.h"
#include "wincrt.h"

namespace {
WSCfunctionRegister op("save1", save1);
}

bool write_document() {
  FILE* fp = fopen(full_path, "wt");
  if (!fp) {
    newmess_002->popup();
    return false;
  }
  WSCvariant text = newtext_000->getProperty(_WSNlabelString());
  const bool written = fputs(text, fp) != EOF;
  const bool closed = fclose(fp) != EOF;
  if (!written || !closed) {
    newmess_002->popup();
    return false;
  }
  text_update = 0;
  return true;
}

bool save_as_flow() {
  if (newfile_001->popup() != 1) return false;
  full_path = newfile_001->getFileName();
  return write_document();
}

void set_title_from(WSCbase* fileDialog) {
  WSCstring title("Velquist - ", -2);
  WSCstring name(fileDialog->getProperty(_WSNfileName()), -2);
  title.addString(name);
  newwin000->setProperty(_WSNtitleString(), title);
}

void save1(WSCbase*) {
  switch (text_update) {
    case 1:
      write_document();
      break;
    case 2:
    case 3:
      if (save_as_flow()) set_title_from(newfile_001);
      break;
    default:
      break;
  }
}
