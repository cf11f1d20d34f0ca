#pragma once
// The one handle table of the process. Every handle the platform or a
// library hands out is a 32-bit token of this table: the object behind a
// token is reached only through zwin_handle_resolve, which checks the
// object's kind and the token's generation, so a stale, foreign or made-up
// token resolves to nothing without any memory being read.
//
// Token layout: bits 0-19 slot index (1 .. 2^20-1), bits 20-31 the slot's
// generation (1 .. 4094). 0 and 0xFFFFFFFF are never issued.

#include "win/types.h"

// Kinds of objects. The platform's own kinds sit below 0x100; each library
// names its kinds in include/handle_kinds.h from 0x100 up.
enum ZwinHandleKind : uint32_t {
  ZWIN_KIND_NONE = 0,
  ZWIN_KIND_GLOBAL = 1,      // global memory block
  ZWIN_KIND_MODULE = 2,      // loaded library
  ZWIN_KIND_FILE = 3,        // open file (CreateFile, _lopen)
  ZWIN_KIND_FIND = 4,        // FindFirstFile search
  ZWIN_KIND_MAPPING = 5,     // file mapping object
  ZWIN_KIND_EVENT = 6,       // event
  ZWIN_KIND_THREAD = 7,      // thread
  ZWIN_KIND_REGKEY = 8,      // open registry key
  ZWIN_KIND_MUTEX = 9,       // mutex
  ZWIN_KIND_PROCESS = 10,    // process
  ZWIN_KIND_DEVICE = 11,     // open device of the kernel host (\\.\NAME)
  ZWIN_KIND_SERVICE = 12,    // handle of the service control manager or of a service
  ZWIN_KIND_TOKEN = 13,      // access token of a process
  ZWIN_KIND_WINDOW = 0x20,   // window
  ZWIN_KIND_GDI = 0x21,      // GDI object
  // 0x22: the spooler's printers (win/spool.h)
  ZWIN_KIND_ICON = 0x23,     // icon of a module's resources
  ZWIN_KIND_MENU = 0x24,     // menu
  ZWIN_KIND_REMOTE_WINDOW = 0x25,  // a top-level window of another process
  ZWIN_KIND_CURSOR = 0x26,   // cursor of a module's resources
  ZWIN_KIND_POINTER = 0x40,  // a raw pointer carried in 32 bits
  ZWIN_KIND_CONTROL = 0x41,  // an ActiveX control's controlling IUnknown (win/ocx/control.h)
  ZWIN_KIND_FORM = 0x42,     // a control container's form
  ZWIN_KIND_LIBRARY_FIRST = 0x100,
};

extern "C" {

// Registers an object of a kind (non-zero) and returns its token, or 0 when
// the table is full.
WINBASEAPI HANDLE zwin_handle_register(uint32_t kind, void* object);

// The object of a token of that kind, or null.
WINBASEAPI void* zwin_handle_resolve(HANDLE token, uint32_t kind);

// The kind of a live token, or ZWIN_KIND_NONE.
WINBASEAPI uint32_t zwin_handle_kind(HANDLE token);

// Ends a token of that kind and returns the object it named (the caller
// frees it), or null when the token was not live or of another kind.
WINBASEAPI void* zwin_handle_unregister(HANDLE token, uint32_t kind);

// Replaces the object behind a live token; false when the token is not live.
WINBASEAPI BOOL zwin_handle_rebind(HANDLE token, uint32_t kind, void* object);

// Marks a live token as one the process holds for its life (held TRUE), a
// token nobody is to end, such as the name of a library the process did not
// load by name; or marks it as owned again. FALSE when the token is not live.
WINBASEAPI BOOL zwin_handle_hold(HANDLE token, BOOL held);

// Number of live tokens a caller may end, the held ones left out (for tests
// and leak checks).
WINBASEAPI DWORD zwin_handle_count(void);

}  // extern "C"

#ifdef __cplusplus
namespace zwin {
// Typed helpers.
template <class T>
inline T* resolve(HANDLE token, uint32_t kind) {
  return static_cast<T*>(zwin_handle_resolve(token, kind));
}
}  // namespace zwin
#endif
