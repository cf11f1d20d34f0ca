#pragma once
// Opening and closing the session's source: the accelerator boards named by
// the source's master and slave engines, or the software source's module.

#include "win/types.h"
#include "zerr.h"
#include "zrq/export.h"

// ZVBoardOpen: opens the master board (and the slave when the source names
// one; a slave that does not open leaves the session on the master alone),
// checks that they match, reads the firmware versions, or creates the
// software source's module; then the scheduler module. -16 not a session;
// -111 already open; -32440 no engine (or no software module) named; -204
// the master's class is above the slave's; -205 the slave has less memory;
// board statuses as ZRQStatusXlate gives them. A failure leaves everything
// closed.
ZRQAPI ZERR WINAPI ZVBoardOpen(HANDLE session);

// ZVBoardClose: closes the scanner, the tasks and the boards (or destroys
// the software source's module); the scheduler module stays. -16 not a
// session or a software source without its module; -110 no board open.
ZRQAPI ZERR WINAPI ZVBoardClose(HANDLE session);
