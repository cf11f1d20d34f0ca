#pragma once
// The source's notifications to its application (MSG_XFERREADY and
// MSG_CLOSEDSREQ), the cancel timer, and the waits for the server's next
// page.

#include "process/source_app.h"

namespace zivrads {

// Stores the message for MSG_PROCESSEVENT, then sends it through the
// source manager.
void Notify(CSourceApp& app, TW_UINT16 message);

// Posts the close request: MSG_CLOSEDSREQ, close-posted, state 5, nothing
// announced any more.
void PostCloseRequest(CSourceApp& app);

// Starts the 200 ms one-shot timer after which the close request is
// posted; when no timer can be had, says so in a box and posts it at once.
void StartCloseTimer(CSourceApp& app);

// Kills the close timer when it runs: a scan left before it fires asks for
// no close.
void StopCloseTimer();

// Waits, dispatching the thread's messages (so the server's calls and the
// timer run), until a page is queued, the scan ended, or the server's
// process is gone. Blocks between messages; never spins.
void WaitForPage(CSourceApp& app);

}  // namespace zivrads
