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

// A pointer registered in the handle table for as long as the token lives:
// how a callback or its context is passed to a codec object.
class PointerToken {
 public:
  PointerToken() = default;
  explicit PointerToken(void* pointer) : token_(zwin_handle_register(ZWIN_KIND_POINTER, pointer)) {}
  template <class R, class... A>
  explicit PointerToken(R(WINAPI* proc)(A...)) : PointerToken(reinterpret_cast<void*>(proc)) {}
  PointerToken(const PointerToken&) = delete;
  PointerToken& operator=(const PointerToken&) = delete;
  ~PointerToken() {
    if (token_ != 0) zwin_handle_unregister(token_, ZWIN_KIND_POINTER);
  }
  DWORD get() const { return token_; }

 private:
  DWORD token_ = 0;
};

}  // namespace imglib::codec
