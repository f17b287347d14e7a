/*
 * A plain dialog that is the base dialog as it stands, with nothing added.
 */
#include "WSCdialog.h"

WSCdialog::WSCdialog(WSCbase* parent, const char* instanceName) : WSCbaseDialog(parent, instanceName) {}
