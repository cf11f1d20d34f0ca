#pragma once
// The program's notice for a call into another program that stays pending:
// a message filter on the user-interface thread. While a call waits, window
// messages keep being served; once it has waited 20 seconds, an action of
// the operator (a key or a mouse button) is answered with the "CVN Warning"
// box instead. A callee that answers busy is tried again for 20 seconds.

#include "windows.h"

namespace osprey {

inline constexpr DWORD kPendingCallTimeout = 20000;
inline constexpr const char* kPendingCallTitle = "CVN Warning";
inline constexpr const char* kPendingCallText =
    "CVN is applying new settings to the image.\r\n"
    "Please wait for the update to complete before\r\n"
    "changing any more settings.";

// Registers the filter for the calling thread's apartment, in place of the
// one it had. False when the registration failed.
bool RegisterPendingCallNotice();

// The filter itself, for tests.
class PendingCallFilter final : public IMessageFilter {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP_(DWORD) HandleInComingCall(DWORD, DWORD, DWORD, LPINTERFACEINFO) override { return SERVERCALL_ISHANDLED; }
  // RETRYLATER within the time-out: again after 100 ms; else cancel.
  STDMETHODIMP_(DWORD) RetryRejectedCall(DWORD callee, DWORD elapsed, DWORD reject_type) override;
  // Serves the waiting messages; after the time-out, input is answered
  // with the notice.
  STDMETHODIMP_(DWORD) MessagePending(DWORD callee, DWORD elapsed, DWORD pending_type) override;

 private:
  ULONG refs_ = 0;
};

}  // namespace osprey
