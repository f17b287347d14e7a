// A search or replacement string changed: decide whether replace may run.
#include "WSCfunctionRegister.h"
#include "_newwin000.h"
#include "_procedures.h"

namespace {

WSCfunctionRegister op("input_ep", input_ep);

bool isEmpty(WSCbase* field) {
  WSCvariant text = field->getProperty(_WSNlabelString());
  return static_cast<char*>(text)[0] == '\0';
}

}  // namespace

void check_replace_button() {
  const int enabled = !isEmpty(newvifi_000) && !isEmpty(newvifi_001) && !isEmpty(newtext_000);
  newvbtn_000->setProperty(_WSNdet(), WSCvariant(enabled));
}

void input_ep(WSCbase*) {
  if (text_update == 2) return;
  check_replace_button();
}
