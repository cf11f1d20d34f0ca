#pragma once
// Process modules from the configured module folder.

#include "win/types.h"
#include "zerr.h"
#include "zpm310.h"
#include "zrq/export.h"

// ZRQ_ZPMProcessCreate: creates the process module fileName from [Defaults]
// ZPMPath of "Zivra200.ini" (a backslash between them when the folder is not
// empty) with ZPM_ProcessCreate (entry null for "ZPM_ProcessProc"); no
// settings are loaded. -108 null file name; -32506 a path of 256 characters
// or more; the status of the INI read or of ZPM_ProcessCreate.
ZRQAPI ZERR WINAPI ZRQ_ZPMProcessCreate(LPCSTR fileName, LPCSTR entry, ZPMHandle* module);
