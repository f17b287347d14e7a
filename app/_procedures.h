// Velquist's procedures, its document state and its current file path.
#pragma once
#include "WSCbase.h"
#include "WSCstring.h"

// Document state: 0 unchanged since last read or written, 1 edited since,
// 2 new and empty, 3 new with text never saved.
extern int text_update;
// The file last opened or chosen in the save-as dialog.
extern WSCstring full_path;

void exit_ep(WSCbase* object);
void text_input_ep(WSCbase* object);
void open1(WSCbase* object);
void exit1(WSCbase* object);
void new1(WSCbase* object);
void save1(WSCbase* object);
void save2(WSCbase* object);
void explanation1(WSCbase* object);
void version1(WSCbase* object);
void input_ep(WSCbase* object);
void change_ep(WSCbase* object);

// Timer procedure of the window close: shows the window given as data again.
void delayproc(unsigned char tick, void* data);

// Shared sequences of the commands.
void enable_inputs();           // _text_input_ep
void check_replace_button();    // _input_ep
bool write_document();          // _save1: true when written
bool save_as_flow();            // _save1: true when a file was chosen and written
void set_title_from(WSCbase* fileDialog);  // _save1: "Velquist - " and the dialog's file name
const char* usage_text();  // _explanation1: the usage text, Shift_JIS
