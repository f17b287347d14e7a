// Version: show the version dialog.
#include "WSCfunctionRegister.h"
#include "_newwin000.h"
#include "_procedures.h"

namespace {
WSCfunctionRegister op("version1", version1);
}

void version1(WSCbase*) { newdial_001->popup(); }
