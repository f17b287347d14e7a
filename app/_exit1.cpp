// Exit: end the program, asking first while text is unsaved.
#include <cstdlib>

#include "WSCfunctionRegister.h"
#include "_newwin000.h"
#include "_procedures.h"

namespace {
WSCfunctionRegister op("exit1", exit1);
}

void exit1(WSCbase*) {
  if (text_update == 0 || text_update == 2) std::exit(0);
  if (newmess_005->popup() == 1) std::exit(0);
}
