#pragma once
// The applet's exports for other programs (nothing in the system calls
// them) and its wizard.

#include "engine_record.h"
#include "windows.h"

#define ZCMAPI extern "C" ZWINAPI_EXPORT

// Runs the engine configuration wizard over `parent`; 0.
ZCMAPI LONG WINAPI ZcmWizard(HWND parent, DWORD unused1, DWORD unused2);
// The number of engines the driver holds configuration strings for; -24 for
// a null pointer.
ZCMAPI ZERR WINAPI ZcmEnginesGetCount(DWORD* count);
// Fills up to *count records from the driver's configuration strings and
// sets *count to the number filled; -24 for null pointers or a count of 0,
// -12 (after a message) when a record cannot be read.
ZCMAPI ZERR WINAPI ZcmEnginesGetConfig(ZcmEngineRecord* records, DWORD* count);
// Installs the board driver service with these engines' parameters.
ZCMAPI ZERR WINAPI ZcmWriteConfiguration(const ZcmEngineRecord* records, DWORD count);
