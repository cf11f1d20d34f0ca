#pragma once
// Status texts of the common library: the words for every ZERR, and the
// translation of operating-system file error numbers into statuses.

#include "zerr.h"
#include "zcl/export.h"
#include "win/types.h"

// ZCLGetZERRStatusText: the text of a status, looked up by its low word (so
// 0x10000 reads like 0, "OK").
//   status   any ZERR; only its low 16 bits count.
//   buffer   receives the text, cut to size - 1 characters and always
//            NUL-terminated when size >= 1.
//   size     the buffer's size in bytes, terminator included.
//   outcome  may be null; receives the call's status:
//              0     the whole text was placed;
//              -27   the text was cut to fit ("User data buffer too small");
//              -24   the status has no text: the buffer holds
//                    "Unknown error = 0x" and the four lower-case hex digits
//                    of the low word, as many as fit; also for size <= 0;
//              -108  null buffer.
// Returns the number of characters placed (0 for a null buffer or size <= 0).
ZCLAPI INT ZCLGetZERRStatusText(ZERR status, LPSTR buffer, INT size, ZERR* outcome);

// ZCLXlateErr: the status for an operating-system file error number:
//   -7 ("Image not found") for 2, 3, 51, 52, 53, 110 (file, path or network
//      name not found, open failed);
//   -3 ("Access violation") for 5, 16, 19, 20, 21, 65 (access denied,
//      directory, write protection, unit, not ready, network access denied);
//   -1 ("General failure") for any other number.
ZCLAPI ZERR ZCLXlateErr(DWORD system_error);
