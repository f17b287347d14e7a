// Save: write the document over its file, or ask for a name when it has none.
#include <cstdio>

#include "WSCfunctionRegister.h"
#include "_newwin000.h"
#include "_procedures.h"
#include "wincrt.h"

namespace {

WSCfunctionRegister op("save1", save1);

// The editor's text written to path; false (after the message) when it failed.
bool write_document_to(const char* path) {
  FILE* fp = fopen(path, "wt");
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

}  // namespace

bool write_document() { return write_document_to(full_path); }

bool save_as_flow() {
  if (newfile_001->popup() != 1) return false;
  // Copied at once: the dialog's buffer is overwritten by its next call.
  const WSCstring chosen(newfile_001->getFileName());
  // Until the file is written, Save goes on writing the file the title names.
  if (!write_document_to(chosen)) return false;
  full_path = chosen;
  return true;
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
