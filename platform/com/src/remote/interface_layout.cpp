// Layouts of vtable interfaces, from the type tables registered for them.

#include "remote/interface_layout.h"

#include <map>
#include <memory>
#include <mutex>
#include <cstdio>
#include <optional>
#include <string>

#include "registry_text.h"

namespace zwin::com::remote {
namespace {

// A VARIANT by value: four words and its 16-byte union, passed as a
// struct (in memory, being larger than two registers).
ffi_type* variant_elements[] = {&ffi_type_uint16, &ffi_type_uint16, &ffi_type_uint16, &ffi_type_uint16,
                                &ffi_type_uint64, &ffi_type_uint64, nullptr};
// Size and alignment are given here; libffi would work them out from the elements only if the size
// were 0.
ffi_type variant_type = {sizeof(VARIANT), alignof(VARIANT), FFI_TYPE_STRUCT, variant_elements};

// Gives the libffi type an argument is passed as, or null for a type that cannot be carried;
// callers turn that null into a refusal or a size of 0.
ffi_type* ffi_type_of(VARTYPE vt) {
  if (is_scalar_byref(vt)) return &ffi_type_pointer;
  switch (vt) {
    case VT_VARIANT: return &variant_type;
    case VT_VARIANT | VT_BYREF: return &ffi_type_pointer;
    case VT_I1: return &ffi_type_sint8;
    case VT_UI1: return &ffi_type_uint8;
    case VT_I2: case VT_BOOL: return &ffi_type_sint16;
    case VT_UI2: return &ffi_type_uint16;
    case VT_I4: case VT_INT: return &ffi_type_sint32;
    case VT_UI4: case VT_UINT: return &ffi_type_uint32;
    case VT_R4: return &ffi_type_float;
    case VT_R8: case VT_DATE: return &ffi_type_double;
    case VT_BSTR: case VT_DISPATCH: case VT_UNKNOWN: return &ffi_type_pointer;
    default: return nullptr;
  }
}

// A property get counts as having a result even if its type is VT_EMPTY; make_slot then finds no
// type for it and refuses the member.
bool has_result(const MemberInfo& m) {
  return m.kind == DISPATCH_PROPERTYGET || (m.kind == DISPATCH_METHOD && m.result != VT_EMPTY);
}

// Builds the call signature: the object pointer, the parameters in order, then a pointer for the
// result if there is one. A method taking VT_I4 and VT_BSTR and returning VT_R8 gets pointer,
// sint32, pointer, pointer. The native return value is the 32-bit HRESULT.
bool make_slot(const MemberInfo& m, uint32_t index, Slot& s) {
  s.index = index;
  s.types.push_back(&ffi_type_pointer);
  for (const ParamInfo& p : m.params) {
    if (ffi_type_of(p.type) == nullptr) return false;
    s.in.push_back(p.type);
    s.types.push_back(ffi_type_of(p.type));
  }
  if (has_result(m)) {
    if (ffi_type_of(m.result) == nullptr) return false;
    s.out = m.result;
    s.types.push_back(&ffi_type_pointer);
  }
  // The prepared cif keeps a pointer to the types array, so nothing may be added to s.types after
  // this.
  return ffi_prep_cif(&s.cif, FFI_DEFAULT_ABI, static_cast<unsigned>(s.types.size()), &ffi_type_sint32,
                      s.types.data()) == FFI_OK;
}

std::unique_ptr<InterfaceLayout> make_layout(const TypeDescription& type) {
  if (type.kind != TKIND_INTERFACE) return nullptr;
  auto layout = std::make_unique<InterfaceLayout>();
  layout->iid = type.guid;
  layout->dual = (type.flags & TYPEFLAG_FDUAL) != 0;
  // A vtable begins with the three IUnknown methods; a dual interface adds the four of IDispatch,
  // so its own members start at 7.
  layout->first_slot = layout->dual ? 7 : 3;
  // The slots get their final number first and are then filled in place.
  layout->slots.resize(type.members.size());
  for (uint32_t i = 0; i < type.members.size(); ++i) {
    // One member that cannot be described rejects the whole interface.
    if (!make_slot(type.members[i], i, layout->slots[i])) return nullptr;
  }
  return layout;
}

// The table registered for an interface: its library stays loaded.
const TypeDescription* registered_table(REFIID iid) {
  const std::string key = "Interface\\" + guid_text(iid) + "\\TypeLib";
  const std::optional<std::string> lib_id = read_text(HKEY_CLASSES_ROOT, key);
  const std::optional<std::string> version = read_text(HKEY_CLASSES_ROOT, key, "Version");
  GUID lib_guid{};
  unsigned major = 0, minor = 0;
  // Both parts of the version are read as hexadecimal: "1.10" gives major 1 and minor 16.
  if (!lib_id || !version || std::sscanf(version->c_str(), "%x.%x", &major, &minor) != 2 ||
      FAILED(CLSIDFromString(zwin::ansi_to_wide(*lib_id).c_str(), &lib_guid)))
    return nullptr;
  ITypeLib* lib = nullptr;
  if (FAILED(LoadRegTypeLib(lib_guid, static_cast<WORD>(major), static_cast<WORD>(minor), 0, &lib))) return nullptr;
  ITypeInfo* info = nullptr;
  const TypeDescription* table = nullptr;
  if (SUCCEEDED(lib->GetTypeInfoOfGuid(iid, &info))) {
    table = description_of(info);
    info->Release();
  }
  lib->Release();  // the tables live in the loaded library, which stays
  return table;
}

}  // namespace

// True for a pointer to a plain number, date or boolean. VT_BYREF with VT_I4 qualifies; with
// VT_BSTR or VT_VARIANT it does not.
bool is_scalar_byref(VARTYPE vt) {
  if ((vt & VT_BYREF) == 0) return false;
  switch (vt & ~VT_BYREF) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_BOOL: case VT_UI2: case VT_I4: case VT_INT: case VT_UI4: case VT_UINT:
    case VT_R4: case VT_R8: case VT_DATE: return true;
    default: return false;
  }
}

// The size of the argument itself: a by-reference type gives the size of a pointer, not of what it
// points to. An unsupported type gives 0.
size_t slot_type_size(VARTYPE vt) {
  if (vt == VT_VARIANT) return sizeof(VARIANT);
  const ffi_type* t = ffi_type_of(vt);
  return t == nullptr ? 0 : t->size;
}

const InterfaceLayout* interface_layout(REFIID iid) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<InterfaceLayout>> made;  // null: looked up and not carried
  // Held through the registry lookup and the library load, so two threads cannot build the same
  // layout twice.
  std::lock_guard hold(lock);
  const std::string name = guid_text(iid);
  auto it = made.find(name);
  if (it == made.end()) {
    const TypeDescription* table = registered_table(iid);
    // Entries are never removed, so the returned pointer stays good while the map lives. A null is
    // kept too: an interface registered after a failed lookup is not seen by this process.
    it = made.emplace(name, table != nullptr ? make_layout(*table) : nullptr).first;
  }
  return it->second.get();
}

}  // namespace zwin::com::remote
