#pragma once
// The data callbacks and their contexts travel in 32-bit properties, so the
// caller registers their addresses in the handle table and passes the
// tokens. They are resolved at every use: a stale token is a missing
// callback, never a call into freed memory.

#include <cstdint>

#include "win/handles.h"

namespace imglib::codec {

// The callback registered under `token`, or null.
template <class Proc>
Proc callback_of(DWORD token) {
  return reinterpret_cast<Proc>(zwin_handle_resolve(token, ZWIN_KIND_POINTER));
}

// The address registered under `value`, or the number itself when it is no
// such token (a handle of another library passes as it is).
inline LPVOID context_of(DWORD value) {
  if (void* address = zwin_handle_resolve(value, ZWIN_KIND_POINTER)) return address;
  return reinterpret_cast<LPVOID>(static_cast<uintptr_t>(value));
}

}  // namespace imglib::codec
