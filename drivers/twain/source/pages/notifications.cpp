// Notifications, the cancel timer and the page waits.

#include "pages/notifications.h"

#include "host/source_host.h"
#include "link/scan_server.h"
#include "win/system.h"

namespace zivrads {

namespace {

// Tells the application of pages and close requests, and delays the close request that follows a
// cancelled scan. The timer's callback, or a failure to get a timer, leads to PostCloseRequest,
// which notifies before it drops the source to state 5. Start, callback and stop share
// close_timer, where 0 means none runs.
constexpr UINT kCloseDelayMilliseconds = 200;
// How often a wait asks whether the server's process still runs.
constexpr DWORD kServerCheckMilliseconds = 250;

UINT_PTR close_timer = 0;

void CloseTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  if (close_timer != 0) host::kill_timer(close_timer);
  close_timer = 0;
  PostCloseRequest(TheSourceApp());
}

}  // namespace

void Notify(CSourceApp& app, TW_UINT16 message) {
  CDataSource& source = *app.source;
  source.caps.SetPendingMessage(message);
  host::notify_application(&source.identity, &app.application, message);
}

void PostCloseRequest(CSourceApp& app) {
  Notify(app, MSG_CLOSEDSREQ);
  CDataSource& source = *app.source;
  // From here on PageReady stops the scan and leaves later pages unread.
  source.close_posted = 1;
  source.state = 5;
  source.ready_announced = 0;
}

void StartCloseTimer(CSourceApp& app) {
  close_timer = host::set_timer(kCloseDelayMilliseconds, CloseTimerProc);
  if (close_timer != 0) return;
  host::message_box("Error setting new timer", "Debug Message", MB_OK);
  PostCloseRequest(app);
}

void StopCloseTimer() {
  if (close_timer != 0) host::kill_timer(close_timer);
  close_timer = 0;
}

void WaitForPage(CSourceApp& app) {
  CDataSource& source = *app.source;
  for (;;) {
    host::dispatch_waiting_messages();
    if (source.queue_head != nullptr || source.scan_ended != 0) return;
    // Asked after the queue, so a page queued before the server died still ends the wait as a
    // page.
    if (!Server(source).ServerAlive()) return;
    host::wait_for_message(kServerCheckMilliseconds);
  }
}

}  // namespace zivrads
