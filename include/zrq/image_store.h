#pragma once
// The road of every scanned page side into the caller's storage: the caller
// makes one image descriptor in the session's storage session and calls
// ZRQ_ImageStore from its poll timer until the done flag is set; each
// completed call delivers one page side into that descriptor. The call
// never waits for the board: with nothing there yet it returns -115 and the
// caller calls again.

#include "win/types.h"
#include "zerr.h"
#include "zrq/export.h"
#include "zvstg310.h"

#define ZRQ_NO_MESSAGE (-115)  // "No mail messages available"
#define ZRQ_TIMEOUT (-28)      // "Timeout waiting for engine or device"

// ZRQ_ImageStore: -16 not a session; -17 null descriptor; -24 null done
// pointer. Opens the session's storage session and scheduler when it has
// none. -115: nothing from the board yet (the board is asked at most once
// every 5 ms). Any other failure ends this page side; the next call starts
// it over. -28 when no block came within the session's time-out; -52 for a
// stop the board answered; -32395 an unknown data format; -108 a block
// without its record or data.
ZRQAPI ZERR WINAPI ZRQ_ImageStore(HANDLE session, ImageDesc image, BOOL* done);
