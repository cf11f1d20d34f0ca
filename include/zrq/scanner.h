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

// ZVSpecial: sends the session's chain of commands (bufCustomCmd: records
// that start with their length byte, ended by a 0 record) to the scanner and
// stores their answers one after another in bufCustomRes. -43 for a chain
// without end or answers that overflow; on failure bufCustomRes is kept.
ZRQAPI ZERR WINAPI ZVSpecial(HANDLE session);
