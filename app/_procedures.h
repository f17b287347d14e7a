// Velquist's procedures, its document state and its current file path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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

// _exit_ep: the timer procedure of a declined close; shows the window given as data.
void delayproc(unsigned char tick, void* data);

// _text_input_ep: the label plain, both input fields enabled in the window colour.
void enable_inputs();
// _input_ep: the replace button enabled exactly while both strings and the text are non-empty.
void check_replace_button();
// _save1: the editor's text written to full_path; false (after the message) when it failed.
bool write_document();
// _save1: a name asked for and the document written there; full_path takes
// the name once the file is written. False when called off or failed.
bool save_as_flow();
// _save1: the title "Velquist - " and the file dialog's file name.
void set_title_from(WSCbase* fileDialog);
// _new1: offers to save unsaved text; false when the command must end.
bool save_before_discard();

// _change_ep: how many times search occurs in the text, left to right
// without overlap; the count the replace makes and reports.
int64_t count_matches(const char* text, size_t textLen, const char* search, size_t searchLen);
// _change_ep: the result dialog's text for a count.
void format_count_message(char (&message)[64], int64_t count);
// _change_ep: the replace scan, one pass left to right without overlap;
// inserted text is never scanned again. Returns the count; result gets the
// new text, and stays empty when the count is 0 (the text is then unchanged).
int64_t replace_all(const char* text, size_t textLen, const char* search, size_t searchLen, const char* replacement,
                    size_t replacementLen, std::string& result);
