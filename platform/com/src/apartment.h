#pragma once
// The calling thread's apartment.

#include "windows.h"

namespace zwin::com {

struct IMessageFilterHolder;

struct Apartment {
  int initialized = 0;  // CoInitialize calls not yet matched by CoUninitialize
  IUnknown* message_filter = nullptr;  // an IMessageFilter, one reference held
};

Apartment& apartment();
inline bool initialized() { return apartment().initialized > 0; }

}  // namespace zwin::com
