#pragma once
// The scanner behind the board: one-attribute access, the translation of
// scanner statuses, and the vendor command channel.

#include "win/types.h"
#include "zerr.h"
#include "zrq/export.h"

// ZVXlateAcbError: the ZERR of a board status; when the board answered 0 the
// scanner's status pair (status, detail word) is translated instead. Paper
// out (-37) and paper jam (-38) are no failure: they go to *paperStatus
// (when given) and the result is 0; *paperStatus is 0 otherwise.
ZRQAPI ZERR WINAPI ZVXlateAcbError(DWORD boardStatus, const DWORD* pair, ZERR* paperStatus);

// ZVScnAttr: one scanner attribute operation (board command 158) on a scanner
// handle: 1 read the value, 2 refresh the state, 3 read the capability,
// 5 write, 6 apply, 7 open, 8 open the back side, 9 close, 10 and 11 the
// minimum and maximum, 18 read a block into board memory. The outs (each may
// be null) get the answer's three values and its status pair; the result is
// ZVXlateAcbError's, with a paper-out or jam status going to *paperStatus.
ZRQAPI ZERR WINAPI ZVScnAttr(DWORD board, DWORD handle, DWORD operation, DWORD attribute, DWORD value, DWORD* a,
                             WORD* b, DWORD* c, DWORD* pair, ZERR* paperStatus);

// ZVScannerOpen: checks that the board was loaded for the scanner the
// source names (-236 another make, -237 another model: reload the board),
// then reserves it (-41 when it already is; attribute scanners open their
// handles). A software source opens and loads its module.
ZRQAPI ZERR WINAPI ZVScannerOpen(HANDLE session);

// ZVScannerClose: closes the scanner's handles and releases it (a software
// source closes its module), then forgets the scanner whatever that
// answered. -16 not a session; the open check's statuses.
ZRQAPI ZERR WINAPI ZVScannerClose(HANDLE session);

// ZVScannerGetSettings: reads the scanner's modes into the session's srGet
// (normalised, the scan mode derived from them) and the page size into sDim.
// ZVScannerSetSettings: writes them, then the make-specific options, and
// reads the page size back; -110 before the settings were read once, -33 a
// scan mode of no form. Paper out and jam are no failure: they go to
// *paperStatus (when given). A block scanner whose command answers a stale
// status (0x2xxx) is reserved again and the attempt runs once more; a second
// such failure is returned, and the next get or set reserves it first.
ZRQAPI ZERR WINAPI ZVScannerGetSettings(HANDLE session, ZERR* paperStatus);
ZRQAPI ZERR WINAPI ZVScannerSetSettings(HANDLE session, ZERR* paperStatus);

// ZVSpecial: sends the session's chain of commands (bufCustomCmd: records
// that start with their length byte, ended by a 0 record) to the scanner and
// stores their answers one after another in bufCustomRes. -43 for a chain
// without end or answers that overflow; on failure bufCustomRes is kept.
ZRQAPI ZERR WINAPI ZVSpecial(HANDLE session);
