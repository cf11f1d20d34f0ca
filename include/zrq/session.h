#pragma once
// The scanning session: open, close, handle checks, version and the page data
// of the last page.

#include "win/handles.h"
#include "win/types.h"
#include "zerr.h"
#include "zrq/export.h"

// A session handle is a token of the handle table of this kind.
#define ZWIN_KIND_ZVSESSION (ZWIN_KIND_LIBRARY_FIRST + 0x22)

// Version record of ZVGetVersion (16 bytes).
typedef struct ZVVersion {
  WORD version;   // major in the high byte, minor in the low byte: 0x031E
  char name[12];  // "Scan API" and its terminator; the rest left as it was
  WORD reserved;  // 0
} ZVVersion;

// ZVOpen: opens a scanning session into *session: its settings with their
// defaults, its image-source configuration on "Zivra200.ini", [Defaults]
// Font and Directory, and the default source ([Defaults] DefaultSource32)
// selected as szActiveSource. A default source that is missing or names no
// source is no error: the session opens without an active source.
// -16 for a null out pointer (*session is set to 0 first otherwise); -9 when
// memory runs out; the status of a default source that is found but cannot
// be selected, or of any other step. On failure nothing is left allocated
// and *session stays 0.
ZRQAPI ZERR WINAPI ZVOpen(HANDLE* session);

// ZVClose: closes the board when open, releases a pending image-store
// record, the storage session, the scanner database, the scheduler module,
// the page data and the image-source configuration, and frees the session.
// -16 for a bad handle; failures of the single steps are not reported.
ZRQAPI ZERR WINAPI ZVClose(HANDLE session);

// ZVBoardValidateHandle: 0 for a live session, else -16.
ZRQAPI ZERR WINAPI ZVBoardValidateHandle(HANDLE session);

// ZVGetVersion: fills the version record; always 0. The record must be
// writable.
ZRQAPI ZERR WINAPI ZVGetVersion(ZVVersion* version);

// ZVDataQueryExt: a copy of the last 229-byte page-data record of image kind
// 5 (kind 5) or kind 6 (any other kind) into out. When the record names a
// list (byte 56) or an extra record (byte 60), those fields of the copy hold
// handle tokens (ZWIN_KIND_POINTER) of the session's host copies instead of
// board addresses, and byte 54 the list's record count (104 bytes each);
// the tokens stay valid until the next page of that kind or ZVClose.
// -16 bad session, -108 null out, -110 the board is not open.
ZRQAPI ZERR WINAPI ZVDataQueryExt(HANDLE session, INT kind, BYTE* out);
