/*
 * Keeps a waiting thread's window messages flowing, and counts references from 0, so the first
 * holder must call AddRef before any Release.
 */
#include "message_filter.h"

namespace ospreyhub {

STDMETHODIMP CMessageFilter::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IMessageFilter) {
    *out = static_cast<IMessageFilter*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CMessageFilter::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP_(DWORD) CMessageFilter::MessagePending(DWORD, DWORD, DWORD) {
  MSG msg;
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {  // left for the thread's own loop
      // PM_REMOVE has already taken WM_QUIT off the queue, so it is posted again with its exit
      // code; without the break this loop would fetch it again.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return PENDINGMSG_WAITDEFPROCESS;
}

}  // namespace ospreyhub
