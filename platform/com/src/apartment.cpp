// Per-thread apartments: CoInitialize and CoUninitialize.

#include "apartment.h"

namespace zwin::com {

// Each thread gets its own instance on first use, so the count and the message filter need no
// lock.
Apartment& apartment() {
  thread_local Apartment a;
  return a;
}

}  // namespace zwin::com

using namespace zwin::com;

extern "C" {

HRESULT CoInitializeEx(LPVOID, DWORD model) {
  if ((model & COINIT_APARTMENTTHREADED) == 0) return RPC_E_CHANGED_MODE;  // only apartments are kept
  Apartment& a = apartment();
  // Both results count: after S_OK and then S_FALSE, two CoUninitialize calls are needed. A
  // refused model returns earlier and must not be matched.
  return a.initialized++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize(void) {
  Apartment& a = apartment();
  // Surplus calls are ignored, so the count cannot fall below zero.
  if (a.initialized == 0) return;
  if (--a.initialized == 0 && a.message_filter != nullptr) {
    a.message_filter->Release();
    a.message_filter = nullptr;
  }
}

}  // extern "C"

extern "C" HRESULT CoRegisterMessageFilter(LPMESSAGEFILTER filter, LPMESSAGEFILTER* previous) {
  Apartment& a = apartment();
  if (a.initialized == 0) return CO_E_NOTINITIALIZED;
  IUnknown* old = a.message_filter;
  // Taken before the old filter is let go, so registering the same filter again cannot destroy it.
  // A null filter just removes the current one.
  if (filter != nullptr) filter->AddRef();
  a.message_filter = filter;
  // The reference held on the old filter passes to the caller, who must release it; without an out
  // pointer it is released here.
  if (previous != nullptr) {
    *previous = static_cast<IMessageFilter*>(old);
  } else if (old != nullptr) {
    old->Release();
  }
  return S_OK;
}
