// The editor's text changed: move the document state and enable the inputs.
#include "WSCfunctionRegister.h"
#include "_newwin000.h"
#include "_procedures.h"

namespace {
WSCfunctionRegister op("text_input_ep", text_input_ep);
}

void enable_inputs() {
  newvlab_000->setProperty(_WSNemboss(), WSCvariant(0));
  newvifi_000->setProperty(_WSNbackColor(), WSCvariant("DEF11"));
  newvifi_000->setProperty(_WSNdet(), WSCvariant(1));
  newvifi_001->setProperty(_WSNbackColor(), WSCvariant("DEF11"));
  newvifi_001->setProperty(_WSNdet(), WSCvariant(1));
}

void text_input_ep(WSCbase*) {
  // In state 2 an empty text changes nothing; the first non-empty text moves the state to 3 and
  // enables the inputs, without calling check_replace_button.
  if (text_update == 2) {
    {
      WSCvariant text = newtext_000->getProperty(_WSNlabelString());
      if (static_cast<char*>(text)[0] == '\0') return;
    }
    text_update = 3;
    enable_inputs();
    return;
  }
  // Only 0 moves to 1; states 1 and 3 are kept, so an unnamed document stays at 3 through later
  // changes.
  if (text_update == 0) text_update = 1;
  enable_inputs();
  check_replace_button();
}
