// The main window and every dialog, built once at start-up.
#pragma once
#include "WSCdialog.h"
#include "WSCfileSelect.h"
#include "WSCmainWindow.h"
#include "WSCmenuArea.h"
#include "WSCmessageDialog.h"
#include "WSCpulldownMenu.h"
#include "WSCtextField.h"
#include "WSCvballoonHelp.h"
#include "WSCvbtn.h"
#include "WSCvfbtn.h"
#include "WSCvifield.h"
#include "WSCvlabel.h"

// Creates every widget below, assigns its pointer and returns the shown main window.
WSCbase* _create_win_newwin000();

// Each pointer is assigned once, in _create_win_newwin000. The procedures dereference them without
// null checks, so they rely on running after that function.
extern WSCmainWindow* newwin000;
extern WSCtextField* newtext_000;
extern WSCmenuArea* newmenu_000;
extern WSCpulldownMenu* newpull_000;
extern WSCpulldownMenu* newpull_001;
extern WSCmenuArea* newmenu_001;
extern WSCvfbtn* newvfbt_000;
extern WSCvfbtn* newvfbt_001;
extern WSCvfbtn* newvfbt_002;
extern WSCvifield* newvifi_000;
extern WSCvifield* newvifi_001;
extern WSCvbtn* newvbtn_000;
extern WSCvlabel* newvlab_001;
extern WSCmessageDialog* newmess_000;
extern WSCmessageDialog* newmess_001;
extern WSCmessageDialog* newmess_002;
extern WSCmessageDialog* newmess_003;
extern WSCfileSelect* newfile_000;
extern WSCfileSelect* newfile_001;
extern WSCdialog* newdial_000;
extern WSCtextField* newtext_001;
extern WSCdialog* newdial_001;
extern WSCvlabel* newvlab_002;
extern WSCmessageDialog* newmess_004;
extern WSCmessageDialog* newmess_005;
extern WSCvlabel* newvlab_000;
extern WSCvballoonHelp* newvbal_000;
extern WSCvballoonHelp* newvbal_001;
extern WSCvballoonHelp* newvbal_002;
