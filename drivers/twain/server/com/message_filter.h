#pragma once
// The server's message filter: the two notices the run time shows while an
// outgoing call waits. "Request pending": the operator acts on a window
// while a call has waited 5000 ms; "server busy": the callee has refused a
// call for 10000 ms (Retry tries again, Cancel fails the call).

#include <string>

#include "windows.h"

namespace relay {

struct NoticeText {
  std::string caption;
  std::string text;
};

// Set by the window when it loads.
void SetBusyNoticeTexts(NoticeText request_pending, NoticeText server_busy);

class RelayMessageFilter final : public IMessageFilter {
 public:
  static constexpr DWORD kPendingDelay = 5000;
  static constexpr DWORD kBusyTimeout = 10000;
  static constexpr DWORD kRetryPause = 100;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP_(DWORD) HandleInComingCall(DWORD, DWORD, DWORD, LPINTERFACEINFO) override {
    return SERVERCALL_ISHANDLED;
  }
  STDMETHODIMP_(DWORD) RetryRejectedCall(DWORD callee, DWORD elapsed, DWORD reject_type) override;
  STDMETHODIMP_(DWORD) MessagePending(DWORD callee, DWORD elapsed, DWORD pending_type) override;

 private:
  bool pending_shown_ = false;
};

}  // namespace relay
