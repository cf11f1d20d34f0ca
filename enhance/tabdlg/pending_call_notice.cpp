/*
 * Keeps a user-interface thread served while a COM call into another program waits: COM asks the
 * filter about a busy callee and about window messages that arrive meanwhile. Both answers compare
 * the elapsed milliseconds with kPendingCallTimeout. RegisterPendingCallNotice creates the filter
 * and hands it to the apartment, whose reference then keeps it alive.
 */
#include "pending_call_notice.h"

#include "module_routines.h"

namespace osprey {
namespace {

// Mouse moves, button releases and paint messages are not listed, so they are dispatched even
// after the time-out.
bool is_operator_action(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || message == WM_LBUTTONDOWN ||
         message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
         message == WM_NCLBUTTONDOWN;
}

}  // namespace

STDMETHODIMP PendingCallFilter::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IMessageFilter) {
    *out = static_cast<IMessageFilter*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) PendingCallFilter::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP_(DWORD) PendingCallFilter::RetryRejectedCall(DWORD, DWORD elapsed, DWORD reject_type) {
  if (reject_type == SERVERCALL_RETRYLATER && elapsed < kPendingCallTimeout) return 100;
  return static_cast<DWORD>(-1);
}

STDMETHODIMP_(DWORD) PendingCallFilter::MessagePending(DWORD, DWORD elapsed, DWORD) {
  MSG msg;
  bool told = false;
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    // PM_REMOVE has already taken WM_QUIT off the queue, hence the new post; without the break
    // this loop would fetch it again endlessly.
    if (msg.message == WM_QUIT) {  // left for the thread's own loop
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (elapsed >= kPendingCallTimeout && is_operator_action(msg.message)) {
      // The operator's action is not carried out while the call waits.
      if (!told) MessageBoxA(0, kPendingCallText, kPendingCallTitle, MB_OK | MB_ICONEXCLAMATION);
      told = true;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return PENDINGMSG_WAITDEFPROCESS;
}

bool RegisterPendingCallNotice() {
  auto* filter = new PendingCallFilter();
  // refs_ starts at 0, so if registration fails the Release below deletes the filter.
  filter->AddRef();
  // The apartment keeps its own reference; the one it had goes.
  const HRESULT hr = CoRegisterMessageFilter(filter, nullptr);
  filter->Release();
  return SUCCEEDED(hr);
}

}  // namespace osprey
