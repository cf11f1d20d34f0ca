/*
 * Decides how long an outgoing COM call goes on waiting or retrying, and when the operator is
 * told. Both notices read texts shared through notices(); until SetBusyNoticeTexts has set a
 * caption, no box appears, and a call refused for too long is simply cancelled.
 */
#include "com/message_filter.h"

#include "shared/module_state.h"

namespace relay {

namespace {

struct Notices {
  NoticeText pending, busy;
};

Notices& notices() {
  static Notices n;
  return n;
}

// PM_NOREMOVE leaves the input queued; paint and timer messages do not count.
bool InputWaiting() {
  MSG msg;
  return PeekMessageA(&msg, 0, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) ||
         PeekMessageA(&msg, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE);
}

}  // namespace

void SetBusyNoticeTexts(NoticeText request_pending, NoticeText server_busy) {
  notices() = Notices{std::move(request_pending), std::move(server_busy)};
}

STDMETHODIMP RelayMessageFilter::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = iid == IID_IUnknown || iid == IID_IMessageFilter ? this : nullptr;
  return *out != nullptr ? S_OK : E_NOINTERFACE;
}

STDMETHODIMP_(DWORD) RelayMessageFilter::RetryRejectedCall(DWORD, DWORD elapsed, DWORD) {
  // COM takes 100 or more as milliseconds to wait before retrying, and -1 as cancel.
  if (elapsed < kBusyTimeout) return kRetryPause;
  const NoticeText& n = notices().busy;
  if (n.caption.empty()) return DWORD(-1);
  return MsgBox(n.text, MB_RETRYCANCEL | MB_ICONEXCLAMATION, n.caption) == IDRETRY ? kRetryPause : DWORD(-1);
}

STDMETHODIMP_(DWORD) RelayMessageFilter::MessagePending(DWORD, DWORD elapsed, DWORD) {
  if (elapsed < kPendingDelay) {
    pending_shown_ = false;  // a new call
    return PENDINGMSG_WAITDEFPROCESS;
  }
  const NoticeText& n = notices().pending;
  if (!pending_shown_ && !n.caption.empty() && InputWaiting()) {
    // Set before the box opens, so a MessagePending arriving while it is up does not open a
    // second.
    pending_shown_ = true;
    MsgBox(n.text, MB_OK | MB_ICONEXCLAMATION, n.caption);
  }
  return PENDINGMSG_WAITDEFPROCESS;
}

}  // namespace relay
