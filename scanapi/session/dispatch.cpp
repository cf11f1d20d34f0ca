// ZRQ_Get and ZRQ_Set: a setting request goes to the object the handle
// names, found by trying the handle kinds in a fixed order.

#include "session_access.h"
#include "session_roads.h"
#include "sources/source_config.h"
#include "zrq/settings.h"

// Routes setting requests by handle: display, storage, session, then print. An empty optional
// means the handle is not of that kind and the search goes on; a status, even an error, ends it.
// The three wrappers at the end only fix the selector.
ZRQAPI ZERR WINAPI ZRQ_Get(HANDLE handle, DWORD id, LONG selector, DWORD size, void* buffer) {
  if (std::optional<ZERR> status = zrq::roads::display_get(handle, id, selector, size, buffer)) return *status;
  if (std::optional<ZERR> status = zrq::roads::storage_get(handle, id, selector, size, buffer)) return *status;
  if (ZVSession* session = ZVSessionResolve(handle)) return zrq::session::get(*session, id, selector, size, buffer);
  if (std::optional<ZERR> status = zrq::roads::print_get(handle, id, selector, size, buffer)) return *status;
  return ZERR_BAD_SPEC;
}

ZRQAPI ZERR WINAPI ZRQ_Set(HANDLE handle, DWORD id, LONG selector, DWORD size, DWORD_PTR value) {
  if (std::optional<ZERR> status = zrq::roads::display_set(handle, id, selector, size, value)) return *status;
  if (std::optional<ZERR> status = zrq::roads::storage_set(handle, id, selector, size, value)) return *status;
  if (ZVSession* session = ZVSessionResolve(handle)) return zrq::session::set(*session, id, selector, size, value);
  if (std::optional<ZERR> status = zrq::roads::print_set(handle, id, selector, size, value)) return *status;
  // Only writes reach a source configuration through its handle; ZRQ_Get has no such step and ends
  // in ZERR_BAD_SPEC for a handle no other kind claims.
  if (ZVSourceConfigResolve(handle) != nullptr) return ZVSourceConfigSet(handle, id, selector, size, value);
  return ZERR_BAD_SPEC;
}

ZRQAPI ZERR WINAPI ZVGetSetting(HANDLE handle, DWORD id, void* buffer, DWORD size) {
  return ZRQ_Get(handle, id, ZRQ_SELECT_VALUE, size, buffer);
}

// Value comes before size here but after it in ZRQ_Set; both are integers, so a mix-up would
// compile.
ZRQAPI ZERR WINAPI ZVSetSetting(HANDLE handle, DWORD id, DWORD_PTR value, DWORD size) {
  return ZRQ_Set(handle, id, ZRQ_SELECT_VALUE, size, value);
}

ZRQAPI ZERR WINAPI ZVGetCap(HANDLE handle, DWORD id, void* buffer, DWORD size) {
  return ZRQ_Get(handle, id, ZRQ_SELECT_CAPABILITY, size, buffer);
}
