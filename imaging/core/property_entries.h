#pragma once
// Entries of the property tables, by kind of property. Every entry is of
// group 0; `offset` is the value's place in the object.

#include "property_table.h"

namespace imglib::props {

// An unsigned count; no range.
constexpr PropertyEntry count(DWORD id, const char* name, DWORD offset, DWORD value = 0) {
  return {id, name, ZCLSET_UINT, ZCLSET_F_NORANGE, 0, 0, 0, value, offset, 0, 0, 0};
}
// An unsigned value whose range the description reports and a set does not
// test.
constexpr PropertyEntry stated(DWORD id, const char* name, DWORD offset, DWORD value, LONG low, LONG high) {
  return {id, name, ZCLSET_UINT, ZCLSET_F_NORANGE, low, high, 0, value, offset, 0, 0, 0};
}
// An unsigned value whose range a set enforces (-26 outside it).
constexpr PropertyEntry ranged(DWORD id, const char* name, DWORD offset, DWORD value, LONG low, LONG high) {
  return {id, name, ZCLSET_UINT, 0, low, high, 0, value, offset, 0, 0, 0};
}
// A 32-bit word; `extra` flags such as ZCLSET_F_READONLY.
constexpr PropertyEntry word(DWORD id, const char* name, DWORD offset, DWORD value = 0, DWORD extra = 0) {
  return {id, name, ZCLSET_DWORD, ZCLSET_F_NORANGE | extra, 0, 0, 0, value, offset, 0, 0, 0};
}
// A non-empty subset of the allowed bits (-33 otherwise); `extra`
// ZCLSET_F_ZEROOK where 0 is a value too.
constexpr PropertyEntry flags(DWORD id, const char* name, DWORD offset, DWORD allowed, DWORD value,
                             DWORD extra = 0) {
  return {id, name, ZCLSET_FLAGS, ZCLSET_F_FIXEDCAP | extra, 0, 0, allowed, value, offset, 0, 0, 0};
}

}  // namespace imglib::props
