// New: start an empty document, after offering to save unsaved text.
#include "WSCfunctionRegister.h"
#include "_newwin000.h"
#include "_procedures.h"

// Starts at 2, new and empty, which matches the window as it is built: the editor is empty and
// both input fields and the replace button are disabled.
int text_update = 2;
WSCstring full_path;

namespace {
WSCfunctionRegister op("new1", new1);
}

// Case 1 asks whether to overwrite the file and case 3 whether to save the new text. Answer 1
// saves, and the command goes on only if that save succeeds. Answer 0 ends the command. Any other
// answer lets it go on without saving.
bool save_before_discard() {
  long result;
  switch (text_update) {
    case 1:
      result = newmess_000->popup();
      if (result == 1) return write_document();
      return result != 0;
    case 3:
      result = newmess_001->popup();
      if (result == 1) return save_as_flow();
      return result != 0;
    default:
      return true;
  }
}

void new1(WSCbase*) {
  if (!save_before_discard()) return;
  // With 2 set before the clears below, input_ep returns at once for any change they report, so it
  // never re-enables the replace button.
  text_update = 2;
  newwin000->setProperty(_WSNtitleString(), WSCvariant("Velquist"));
  newvlab_000->setProperty(_WSNemboss(), WSCvariant(1));
  for (WSCvifield* field : {newvifi_000, newvifi_001}) {
    field->setProperty(_WSNlabelString(), WSCvariant(""));
    field->setProperty(_WSNbackColor(), WSCvariant("#c8c8c8"));
    field->setProperty(_WSNdet(), WSCvariant(0));
  }
  newvbtn_000->setProperty(_WSNdet(), WSCvariant(0));
  newtext_000->setProperty(_WSNlabelString(), WSCvariant(""));
}
