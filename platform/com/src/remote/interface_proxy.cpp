// Vtables of interface proxies: the IUnknown and IDispatch slots forward
// to the proxy, the interface's own slots are closures over its layout.

#include "remote/interface_proxy.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "remote/proxy.h"

namespace zwin::com::remote {
namespace {

// What a run-time type check of a face sees: not a Proxy.
struct FaceTag {
  virtual ~FaceTag() = default;
};

// The vtable pointer is the first member of InterfaceProxy, so the interface pointer a caller
// holds is the address of the face itself and the cast recovers it.
Proxy* owner_of(void* self) { return static_cast<InterfaceProxy*>(self)->owner; }

HRESULT face_query(void* self, REFIID iid, void** out) { return owner_of(self)->QueryInterface(iid, out); }
ULONG face_add_ref(void* self) { return owner_of(self)->AddRef(); }
ULONG face_release(void* self) { return owner_of(self)->Release(); }
HRESULT face_type_info_count(void* self, UINT* count) { return owner_of(self)->GetTypeInfoCount(count); }
HRESULT face_type_info(void* self, UINT index, LCID locale, ITypeInfo** info) {
  return owner_of(self)->GetTypeInfo(index, locale, info);
}
HRESULT face_ids_of_names(void* self, REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) {
  return owner_of(self)->GetIDsOfNames(iid, names, count, locale, ids);
}
HRESULT face_invoke(void* self, DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                    EXCEPINFO* exception, UINT* arg_error) {
  return owner_of(self)->Invoke(id, iid, locale, flags, params, result, exception, arg_error);
}

// What a closure gets as its user data; libffi keeps just the address, so the closure must not
// outlive this or the layout and slot it points at.
struct SlotClosure {
  const InterfaceLayout* layout;
  const Slot* slot;
};

// Runs for a call through an interface slot. libffi passes pointers to the arguments' storage, so
// args[0] holds `this`, and args + 1 lines up args[i] with slot.in[i]. The HRESULT is stored as
// ffi_sarg because libffi wants small integer results widened to a full register.
void call_slot(ffi_cif*, void* ret, void** args, void* data) {
  const auto* c = static_cast<const SlotClosure*>(data);
  auto* self = *static_cast<InterfaceProxy**>(args[0]);
  *static_cast<ffi_sarg*>(ret) = self->owner->call_slot(c->layout->iid, *c->slot, args + 1);
}

// One vtable per layout, made on first use and kept with its closures.
struct Vtable {
  std::vector<const void*> entries;  // offset to top, type, then the slots
  std::vector<SlotClosure> data;
  std::vector<ffi_closure*> closures;
  ~Vtable() {
    for (ffi_closure* c : closures) ffi_closure_free(c);
  }
};

template <class F>
const void* entry(F* f) {
  return reinterpret_cast<const void*>(f);
}

std::unique_ptr<Vtable> make_vtable(const InterfaceLayout& layout) {
  auto v = std::make_unique<Vtable>();
  // A dynamic_cast looks at the two words before the first slot. Naming FaceTag there makes
  // Proxy::of answer null for a face instead of taking it for a Proxy.
  v->entries = {nullptr, &typeid(FaceTag), entry(face_query), entry(face_add_ref), entry(face_release)};
  // These four follow IDispatch's slot order, so a dual interface's own members start at slot 7.
  if (layout.dual) {
    for (const void* e : {entry(face_type_info_count), entry(face_type_info), entry(face_ids_of_names),
                          entry(face_invoke)})
      v->entries.push_back(e);
  }
  // Closures keep the address of their element of data, so the vector must not reallocate while it
  // is filled.
  v->data.reserve(layout.slots.size());
  for (const Slot& s : layout.slots) {
    void* code = nullptr;
    auto* closure = static_cast<ffi_closure*>(ffi_closure_alloc(sizeof(ffi_closure), &code));
    if (closure == nullptr) return nullptr;
    // Recorded before it is prepared, so that ~Vtable frees it on the failure return below.
    v->closures.push_back(closure);
    v->data.push_back(SlotClosure{&layout, &s});
    if (ffi_prep_closure_loc(closure, const_cast<ffi_cif*>(&s.cif), call_slot, &v->data.back(), code) != FFI_OK)
      return nullptr;
    v->entries.push_back(code);
  }
  return v;
}

const void* const* vtable_of(const InterfaceLayout& layout) {
  static std::mutex lock;
  static std::map<const InterfaceLayout*, std::unique_ptr<Vtable>> made;
  std::lock_guard hold(lock);
  auto it = made.find(&layout);
  // A failed build is stored as null too, so it is not tried again.
  if (it == made.end()) it = made.emplace(&layout, make_vtable(layout)).first;
  // Skips the offset and type words: callers count slots from QueryInterface.
  return it->second == nullptr ? nullptr : it->second->entries.data() + 2;
}

}  // namespace

InterfaceProxy* make_interface_proxy(Proxy* owner, const InterfaceLayout& layout) {
  const void* const* vtable = vtable_of(layout);
  return vtable == nullptr ? nullptr : new InterfaceProxy{vtable, owner, &layout};
}

}  // namespace zwin::com::remote
