#pragma once
// CMessageFilter: registered while a plug-in dialog runs, so that this
// thread's window messages keep being dispatched during every outgoing COM
// call and calls coming in are always served.

#include <atomic>

#include "windows.h"

namespace ospreyhub {

class CMessageFilter final : public IMessageFilter {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;

  // Every incoming call is handled (SERVERCALL_ISHANDLED).
  STDMETHODIMP_(DWORD) HandleInComingCall(DWORD, DWORD, DWORD, LPINTERFACEINFO) override { return 0; }
  // A rejected call is retried at once.
  STDMETHODIMP_(DWORD) RetryRejectedCall(DWORD, DWORD, DWORD) override { return 0; }
  // Dispatches every waiting message; PENDINGMSG_WAITDEFPROCESS.
  STDMETHODIMP_(DWORD) MessagePending(DWORD, DWORD, DWORD) override;

 private:
  std::atomic<ULONG> refs_{0};
};

}  // namespace ospreyhub
