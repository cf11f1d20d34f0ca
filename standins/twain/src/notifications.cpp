// Notifications of a source to the application that has it open: given to
// the application's callback when it registered one, else posted to its
// window so that its loop turns and hands the message to the source with
// MSG_PROCESSEVENT (once the source's call under way, if any, has returned).
// Each is recorded.

#include "manager.h"
#include "win/ui/queue.h"
#include "win/ui/window.h"

namespace twain32 {

namespace {

bool is_notification(TW_UINT16 msg) {
  return msg == MSG_XFERREADY || msg == MSG_CLOSEDSREQ || msg == MSG_CLOSEDSOK || msg == MSG_DEVICEEVENT;
}

}  // namespace

TW_UINT16 Manager::FromSource(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg) {
  // A source the manager does not have open (never opened, or closed and
  // unloaded) has no application to notify.
  auto found = origin != nullptr ? sessions_.find(origin->Id) : sessions_.end();
  if (found == sessions_.end()) return Fail(stray_condition_, TWCC_SEQERROR);
  const std::shared_ptr<Session> session = found->second;
  if (dg != DG_CONTROL || dat != DAT_NULL || !is_notification(msg)) return Fail(stray_condition_, TWCC_BADPROTOCOL);
  auto app = applications_.find(session->application_id);
  if (session->closed || dest == nullptr || app == applications_.end() || dest->Id != app->first) {
    return Fail(stray_condition_, TWCC_BADDEST);
  }
  ZwinTwainNotification record{origin->Id, app->first, msg, ZWIN_TWAIN_UNDELIVERED};
  if (session->has_callback) {
    auto callback = reinterpret_cast<DSMENTRYPROC>(session->callback.CallBackProc);
    record.delivery = ZWIN_TWAIN_CALLED;
    notifications.push_back(record);
    callback(origin, dest, DG_CONTROL, DAT_NULL, msg, nullptr);
    return TWRC_SUCCESS;
  }
  const HWND window = app->second.window;
  if (session->calls > 0 && IsWindow(window)) {
    // Recorded when it is posted, after the call under way.
    session->held.push_back({window, msg});
    return TWRC_SUCCESS;
  }
  if (PostMessageA(window, ZWIN_TWAIN_NOTIFY_MESSAGE, msg, static_cast<LPARAM>(origin->Id))) {
    record.delivery = ZWIN_TWAIN_POSTED;
  }
  notifications.push_back(record);
  return record.delivery == ZWIN_TWAIN_POSTED ? TWRC_SUCCESS : Fail(stray_condition_, TWCC_OPERATIONERROR);
}

}  // namespace twain32
