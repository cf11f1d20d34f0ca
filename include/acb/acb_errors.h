#pragma once
// AcbWin32.Dll's status texts: one line of English for any AcbStatus, as the
// board loader, the scanning API and the tools show and log it.

#include "acb/acbwin32.h"

extern "C" {

// The text of a status followed by the status in hexadecimal:
// "Host Error: Cannot open file (0x40001010)". Codes without a text of their
// own get the text of their primitive family, else of their class, else
// "Untranslated Error". The result lives in one buffer of the library shared
// by all threads, valid until the next call of any of these entries.
LPCSTR WINAPI AcbGlobalError(AcbStatus status);

// The same text as AcbGlobalError, under names of status families; the name
// does not narrow the search.
LPCSTR WINAPI AcbACBOSError(AcbStatus status);
LPCSTR WINAPI AcbCompError(AcbStatus status);
LPCSTR WINAPI AcbDmaError(AcbStatus status);
LPCSTR WINAPI AcbFatalError(AcbStatus status);
LPCSTR WINAPI AcbHostError(AcbStatus status);
LPCSTR WINAPI AcbImageError(AcbStatus status);
LPCSTR WINAPI AcbLCAError(AcbStatus status);
LPCSTR WINAPI AcbPHLError(AcbStatus status);
LPCSTR WINAPI AcbPieError(AcbStatus status);
LPCSTR WINAPI AcbPrintError(AcbStatus status);
LPCSTR WINAPI AcbScanError(AcbStatus status);
LPCSTR WINAPI AcbScsiError(AcbStatus status);
LPCSTR WINAPI AcbUARTError(AcbStatus status);

}  // extern "C"
