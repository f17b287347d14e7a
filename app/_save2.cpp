// Save As: write the document under a name the user chooses.
#include "WSCfunctionRegister.h"
#include "_newwin000.h"
#include "_procedures.h"

namespace {
WSCfunctionRegister op("save2", save2);
}

void save2(WSCbase*) {
  if (save_as_flow()) set_title_from(newfile_001);
}
