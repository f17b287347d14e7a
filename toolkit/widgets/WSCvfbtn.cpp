/*
 * A flat button: WSCvbtn built through its Flat constructor.
 */
#include "WSCvfbtn.h"

WSCvfbtn::WSCvfbtn(WSCbase* parent, const char* name) : WSCvbtn(parent, name, Flat{}) {}
