// ITypeInfo and ITypeLib answering from the type tables.

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "windows.h"

namespace zwin::com {
namespace {

// Answers type queries from static description tables, building small COM objects on demand. A
// TypeLib wraps one LibraryDescription and creates a new TypeInfo per request; each TypeInfo holds
// a reference on its TypeLib, while the library keeps none back, so no cycle forms. Types are
// numbered with the library's own first and its imports after them, and that index links the two
// classes. Both keep references to the tables, which must outlive them. Objects start with a count
// of one, owned by whoever asked for them, and delete themselves when it reaches zero.
template <class Base>
class RefCounted : public Base {
 public:
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~RefCounted() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

// Makes a new BSTR that passes to the caller of the interface method; a null table string stays
// null.
BSTR text(const char* s) { return s == nullptr ? nullptr : bstr_from_ansi(s); }

// Resets the whole element first, so fields not set here are zero and the default value is a valid
// empty VARIANT.
void fill_elem(ELEMDESC& e, VARTYPE vt, WORD flags) {
  e = ELEMDESC{};
  e.vt = vt;
  e.wParamFlags = flags;
  VariantInit(&e.varDefaultValue);
}

class TypeLib;

// One type of a library, seen through ITypeInfo. Methods that need TypeLib's definition are only
// declared here and defined after that class.
class TypeInfo final : public RefCounted<ITypeInfo> {
 public:
  TypeInfo(TypeLib* lib, const LibraryDescription& library, const TypeDescription& type, UINT index);

  const TypeDescription& type() const { return type_; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ITypeInfo) {
      *out = static_cast<ITypeInfo*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }

  // Allocates a fresh structure per call, which the caller hands back to ReleaseTypeAttr.
  STDMETHODIMP GetTypeAttr(TYPEATTR** attr) override {
    if (attr == nullptr) return E_INVALIDARG;
    auto* a = new (std::nothrow) TYPEATTR{};
    if (a == nullptr) return E_OUTOFMEMORY;
    a->guid = type_.guid;
    a->memidConstructor = a->memidDestructor = MEMBERID_NIL;
    a->typekind = type_.kind;
    a->cFuncs = static_cast<WORD>(type_.members.size());
    a->cVars = static_cast<WORD>(type_.constants.size());
    // A coclass counts the interfaces it lists, an enum has none, and other kinds report their
    // single base.
    a->cImplTypes = static_cast<WORD>(type_.kind == TKIND_COCLASS ? type_.implemented.size()
                                      : type_.kind == TKIND_ENUM  ? 0
                                                                  : 1);  // IDispatch or IUnknown
    // The size is in bytes. A custom interface has IUnknown's 3 entries plus its members, so 5
    // members give 64 bytes with 8-byte pointers; other kinds report the 7 entries of IDispatch.
    a->cbSizeVft = static_cast<WORD>(sizeof(void*) * (type_.kind == TKIND_INTERFACE ? 3 + type_.members.size() : 7));
    a->cbAlignment = 8;
    a->wTypeFlags = type_.flags;
    a->wMajorVerNum = library_.major;
    a->wMinorVerNum = library_.minor;
    *attr = a;
    return S_OK;
  }
  STDMETHODIMP_(void) ReleaseTypeAttr(TYPEATTR* attr) override { delete attr; }

  // Builds the description of one member, with its parameters in a separate array. Both blocks
  // belong to the caller until ReleaseFuncDesc.
  STDMETHODIMP GetFuncDesc(UINT index, FUNCDESC** desc) override {
    if (desc == nullptr) return E_INVALIDARG;
    *desc = nullptr;
    if (index >= type_.members.size()) return TYPE_E_ELEMENTNOTFOUND;
    const MemberInfo& m = type_.members[index];
    auto* d = new (std::nothrow) FUNCDESC{};
    if (d == nullptr) return E_OUTOFMEMORY;
    d->memid = m.id;
    d->invkind = static_cast<INVOKEKIND>(m.kind);
    d->cParams = static_cast<SHORT>(m.params.size());
    // This is a byte offset, with the 7 IDispatch methods ahead of the members: index 2 gives 72
    // with 8-byte pointers.
    d->oVft = static_cast<SHORT>(sizeof(void*) * (7 + index));
    d->wFuncFlags = m.flags;
    fill_elem(d->elemdescFunc, m.result, 0);
    d->lprgelemdescParam = m.params.empty() ? nullptr : new (std::nothrow) ELEMDESC[m.params.size()];
    for (size_t i = 0; d->lprgelemdescParam != nullptr && i < m.params.size(); ++i) {
      const ParamInfo& p = m.params[i];
      // Parameters are marked as inputs. Optional ones also get PARAMFLAG_FOPT and are counted, so
      // three parameters with one optional give cParams 3 and cParamsOpt 1.
      fill_elem(d->lprgelemdescParam[i], p.type, PARAMFLAG_FIN | (p.optional ? PARAMFLAG_FOPT : 0));
      if (p.optional) ++d->cParamsOpt;
    }
    *desc = d;
    return S_OK;
  }
  STDMETHODIMP_(void) ReleaseFuncDesc(FUNCDESC* desc) override {
    if (desc == nullptr) return;
    // The array goes first, because its pointer is stored in the structure being deleted.
    delete[] desc->lprgelemdescParam;
    delete desc;
  }

  STDMETHODIMP GetVarDesc(UINT index, VARDESC** desc) override {
    if (desc == nullptr) return E_INVALIDARG;
    *desc = nullptr;
    if (index >= type_.constants.size()) return TYPE_E_ELEMENTNOTFOUND;
    auto* d = new (std::nothrow) VARDESC{};
    auto* value = new (std::nothrow) VARIANT{};
    // Either allocation may have failed alone, so both are deleted; deleting null does nothing.
    if (d == nullptr || value == nullptr) {
      delete d;
      delete value;
      return E_OUTOFMEMORY;
    }
    value->vt = VT_I4;
    value->lVal = type_.constants[index].value;
    // Constants have no id in the table, so one is made from the position: index 2 becomes
    // 0x40000002. constant() reverses this and must use the same base.
    d->memid = static_cast<MEMBERID>(0x40000000 + index);
    d->lpvarValue = value;
    fill_elem(d->elemdescVar, VT_I4, 0);
    d->varkind = VAR_CONST;
    *desc = d;
    return S_OK;
  }
  STDMETHODIMP_(void) ReleaseVarDesc(VARDESC* desc) override {
    if (desc == nullptr) return;
    // The value is a VT_I4 that owns nothing, so it can be deleted without VariantClear.
    delete desc->lpvarValue;
    delete desc;
  }

  // Writes the member's name, then its parameters' names, stopping at max; count tells how many
  // were written. A member with three parameters and a max of 2 yields its own name and the first
  // parameter's. Members are searched before constants, so a member wins if ids coincide.
  STDMETHODIMP GetNames(MEMBERID id, BSTR* names, UINT max, UINT* count) override {
    if (names == nullptr || count == nullptr) return E_INVALIDARG;
    *count = 0;
    if (const MemberInfo* m = member(id)) {
      if (max > 0) names[(*count)++] = text(m->name);
      for (size_t i = 0; i < m->params.size() && *count < max; ++i) names[(*count)++] = text(m->params[i].name);
      return S_OK;
    }
    if (const ConstantInfo* c = constant(id)) {
      if (max > 0) names[(*count)++] = text(c->name);
      return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }

  // The handle is the index plus one, which keeps 0 free as an invalid handle; GetRefTypeInfo
  // subtracts it again. It has meaning only for this type's implemented list.
  STDMETHODIMP GetRefTypeOfImplType(UINT index, HREFTYPE* ref) override {
    if (ref == nullptr) return E_INVALIDARG;
    if (type_.kind != TKIND_COCLASS || index >= type_.implemented.size()) return TYPE_E_ELEMENTNOTFOUND;
    *ref = index + 1;
    return S_OK;
  }
  STDMETHODIMP GetImplTypeFlags(UINT index, INT* flags) override {
    if (flags == nullptr) return E_INVALIDARG;
    if (type_.kind != TKIND_COCLASS || index >= type_.implemented.size()) return TYPE_E_ELEMENTNOTFOUND;
    *flags = type_.implemented[index].flags;
    return S_OK;
  }
  STDMETHODIMP GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) override;

  // Name lookup and Invoke go to the shared dispatch functions with this type's table, so the type
  // information keeps no lookup state of its own.
  STDMETHODIMP GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
    return dispatch_ids_of_names(type_, names, count, ids);
  }
  STDMETHODIMP Invoke(PVOID object, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* arg_error) override {
    return dispatch_invoke(type_, object, id, flags, params, result, exception, arg_error);
  }

  STDMETHODIMP GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* help_context, BSTR* help_file) override {
    const char* n = nullptr;
    const char* h = nullptr;
    // MEMBERID_NIL asks about the type itself; other ids are looked up as a member first, then as
    // a constant.
    if (id == MEMBERID_NIL) {
      n = type_.name;
      h = type_.help;
    } else if (const MemberInfo* m = member(id)) {
      n = m->name;
      h = m->help;
    } else if (const ConstantInfo* c = constant(id)) {
      n = c->name;
      h = c->help;
    } else {
      return TYPE_E_ELEMENTNOTFOUND;
    }
    // Each output is optional, and a string is created only when there is somewhere to put it,
    // since nobody would free it otherwise.
    if (name != nullptr) *name = text(n);
    if (doc != nullptr) *doc = text(h);
    if (help_context != nullptr) *help_context = 0;
    if (help_file != nullptr) *help_file = library_.help_file != nullptr ? text(library_.help_file) : nullptr;
    return S_OK;
  }

  STDMETHODIMP GetContainingTypeLib(ITypeLib** lib, UINT* index) override;

  STDMETHODIMP GetTypeComp(ITypeComp**) override { return E_NOTIMPL; }
  STDMETHODIMP GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override { return E_NOTIMPL; }
  STDMETHODIMP AddressOfMember(MEMBERID, INVOKEKIND, PVOID*) override { return E_NOTIMPL; }
  STDMETHODIMP CreateInstance(IUnknown*, REFIID, PVOID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMops(MEMBERID, BSTR* mops) override {
    if (mops != nullptr) *mops = nullptr;
    return S_OK;
  }

 private:
  ~TypeInfo() override;

  const MemberInfo* member(MEMBERID id) const {
    for (const MemberInfo& m : type_.members) {
      if (m.id == id) return &m;
    }
    return nullptr;
  }
  // Turns an id from GetVarDesc back into its constant. Ids below 0x40000000, and those past the
  // last constant, give null.
  const ConstantInfo* constant(MEMBERID id) const {
    const size_t index = static_cast<size_t>(id - 0x40000000);
    return id >= 0x40000000 && index < type_.constants.size() ? &type_.constants[index] : nullptr;
  }

  // A counted reference, taken in the constructor and released in the destructor, so a TypeInfo
  // stays usable after the caller has let go of the library.
  TypeLib* lib_;
  const LibraryDescription& library_;
  const TypeDescription& type_;
  // Position in the library's combined numbering; for an imported type it is at or above the count
  // of own types.
  UINT index_;
};

// A library seen through ITypeLib. Lookups by index see its own types; lookups by guid and coclass
// references reach the imported ones as well.
class TypeLib final : public RefCounted<ITypeLib> {
 public:
  explicit TypeLib(const LibraryDescription& library) : library_(library) {}

  const LibraryDescription& library() const { return library_; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ITypeLib) {
      *out = static_cast<ITypeLib*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Imported types are left out, so a caller looping up to this count meets only the library's
  // own.
  STDMETHODIMP_(UINT) GetTypeInfoCount() override { return static_cast<UINT>(library_.types.size()); }
  STDMETHODIMP GetTypeInfo(UINT index, ITypeInfo** info) override {
    if (info == nullptr) return E_INVALIDARG;
    *info = nullptr;
    if (index >= library_.types.size()) return TYPE_E_ELEMENTNOTFOUND;
    return make_info(index, info);
  }
  STDMETHODIMP GetTypeInfoType(UINT index, TYPEKIND* kind) override {
    if (kind == nullptr) return E_INVALIDARG;
    if (index >= library_.types.size()) return TYPE_E_ELEMENTNOTFOUND;
    *kind = library_.types[index]->kind;
    return S_OK;
  }
  // The library's own types first, then those it imports.
  STDMETHODIMP GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) override {
    if (info == nullptr) return E_INVALIDARG;
    *info = nullptr;
    // Because own types come first in the numbering, they win over an imported type with the same
    // guid.
    for (UINT i = 0; i < known(); ++i) {
      if (type_at(i).guid == guid) return make_info(i, info);
    }
    return TYPE_E_ELEMENTNOTFOUND;
  }
  STDMETHODIMP GetLibAttr(TLIBATTR** attr) override {
    if (attr == nullptr) return E_INVALIDARG;
    *attr = new (std::nothrow) TLIBATTR{library_.guid, 0, SYS_WIN32, library_.major, library_.minor, 0};
    return *attr == nullptr ? E_OUTOFMEMORY : S_OK;
  }
  STDMETHODIMP_(void) ReleaseTLibAttr(TLIBATTR* attr) override { delete attr; }
  STDMETHODIMP GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* help_context, BSTR* help_file) override {
    const char* n = library_.name;
    const char* h = library_.help;
    // A negative index, by convention -1, describes the library itself, so the range check applies
    // only to the others.
    if (index >= 0) {
      if (static_cast<size_t>(index) >= library_.types.size()) return TYPE_E_ELEMENTNOTFOUND;
      n = library_.types[index]->name;
      h = library_.types[index]->help;
    }
    if (name != nullptr) *name = text(n);
    if (doc != nullptr) *doc = text(h);
    if (help_context != nullptr) *help_context = 0;
    if (help_file != nullptr) *help_file = library_.help_file != nullptr ? text(library_.help_file) : nullptr;
    return S_OK;
  }
  STDMETHODIMP GetTypeComp(ITypeComp**) override { return E_NOTIMPL; }
  STDMETHODIMP IsName(LPOLESTR, ULONG, BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP FindName(LPOLESTR, ULONG, ITypeInfo**, MEMBERID*, USHORT*) override { return E_NOTIMPL; }

  // The index of a type of this library or of one it imports (numbered
  // after its own), or -1.
  int index_of(const TypeDescription* type) const {
    // Compares addresses, not guids: the caller must pass the very description the tables point
    // to, and an equal copy is not found.
    for (UINT i = 0; i < known(); ++i) {
      if (&type_at(i) == type) return static_cast<int>(i);
    }
    return -1;
  }
  // The type information of the type at such an index.
  HRESULT make_info(UINT index, ITypeInfo** info) {
    *info = new (std::nothrow) TypeInfo(this, library_, type_at(index), index);
    // The new object's initial reference is the caller's, so no AddRef follows.
    return *info == nullptr ? E_OUTOFMEMORY : S_OK;
  }

 private:
  UINT known() const { return static_cast<UINT>(library_.types.size() + library_.imported.size()); }
  const TypeDescription& type_at(UINT i) const {
    // With 10 own types and 2 imported, index 11 reads imported[1]. There is no range check;
    // callers pass an index below known().
    return i < library_.types.size() ? *library_.types[i] : *library_.imported[i - library_.types.size()];
  }

  const LibraryDescription& library_;
};

TypeInfo::TypeInfo(TypeLib* lib, const LibraryDescription& library, const TypeDescription& type, UINT index)
    : lib_(lib), library_(library), type_(type), index_(index) {
  // Paired with the Release in the destructor, which may delete the library if this was its last
  // reference.
  lib_->AddRef();
}

TypeInfo::~TypeInfo() { lib_->Release(); }

HRESULT TypeInfo::GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) {
  if (info == nullptr) return E_INVALIDARG;
  *info = nullptr;
  if (type_.kind != TKIND_COCLASS || ref == 0 || ref > type_.implemented.size()) return TYPE_E_ELEMENTNOTFOUND;
  // Goes from the handle to the table entry, then to its index in the library, since make_info
  // works by index. An interface that is neither in the library nor imported is reported as not
  // found.
  const int index = lib_->index_of(type_.implemented[ref - 1].type);
  if (index < 0) return TYPE_E_ELEMENTNOTFOUND;
  return lib_->make_info(static_cast<UINT>(index), info);
}

// Either output may be null. For an imported type this gives the library it was reached through,
// with an index beyond GetTypeInfoCount.
HRESULT TypeInfo::GetContainingTypeLib(ITypeLib** lib, UINT* index) {
  if (lib != nullptr) {
    *lib = lib_;
    lib_->AddRef();
  }
  if (index != nullptr) *index = index_;
  return S_OK;
}

}  // namespace

// Each call makes a separate object over the same tables, owned by the caller; null means out of
// memory.
ITypeLib* type_library(const LibraryDescription& library) { return new (std::nothrow) TypeLib(library); }

ITypeInfo* type_info(const LibraryDescription& library, const TypeDescription& type) {
  ITypeLib* lib = type_library(library);
  if (lib == nullptr) return nullptr;
  ITypeInfo* info = nullptr;
  const int index = static_cast<TypeLib*>(lib)->index_of(&type);
  if (index >= 0) static_cast<TypeLib*>(lib)->make_info(static_cast<UINT>(index), &info);
  // Drops the reference made above. If an info was created, its own reference keeps the library
  // alive; otherwise the library is deleted here and null is returned.
  lib->Release();
  return info;
}

// The dynamic_cast tells this implementation from other ITypeInfo objects; those, and a null
// pointer, give null. The result points into the static tables, so it does not depend on the info
// staying alive.
const TypeDescription* description_of(ITypeInfo* info) {
  auto* ours = dynamic_cast<TypeInfo*>(info);
  return ours == nullptr ? nullptr : &ours->type();
}

}  // namespace zwin::com
