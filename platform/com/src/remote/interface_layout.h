#pragma once
// The call signatures of a vtable interface (a dual interface's own
// methods or a custom interface), read from its registered type table.
//
// Member i of the table is vtable slot `first_slot + i`; a member takes
// its parameters in order, by value, and a property get or a method with
// a result adds a last pointer where the result goes. Every slot answers
// an HRESULT. A VARIANT crosses by value (VT_VARIANT), by reference
// (VT_VARIANT | VT_BYREF: sent, and its new value brought back) and as a
// result; a number or Boolean by reference (VT_I4 | VT_BYREF and its kin,
// an out-parameter such as `long* answer`) is sent and brought back alike.

#include <ffi.h>

#include <vector>

#include "windows.h"

namespace zwin::com::remote {

struct Slot {
  uint32_t index;  // in the table
  std::vector<VARTYPE> in;
  VARTYPE out = VT_EMPTY;  // VT_EMPTY: no result pointer
  std::vector<ffi_type*> types;  // this, the parameters, the result pointer
  ffi_cif cif;
};

struct InterfaceLayout {
  IID iid;
  bool dual;
  uint32_t first_slot;  // 7 after IDispatch, 3 after IUnknown
  std::vector<Slot> slots;
};

// The layout of a registered interface, or null when its type table is
// not registered or uses a type that does not cross by value. Made once
// per process and kept.
const InterfaceLayout* interface_layout(REFIID iid);

inline constexpr VARTYPE kVariantByRef = VT_VARIANT | VT_BYREF;

// A number or Boolean passed by reference (its value crosses both ways).
bool is_scalar_byref(VARTYPE vt);

// The bytes a value of a slot type takes in an argument (0: not carried).
size_t slot_type_size(VARTYPE vt);

}  // namespace zwin::com::remote
