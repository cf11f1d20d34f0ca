#pragma once
// Type information as tables, and IDispatch, ITypeInfo and ITypeLib
// answering from them.
//
// A server describes each interface, enumeration and class of its type
// library as a constexpr table (zwin::com::TypeDescription) and binds each
// member to a handler. Dispatch by name (without regard to case) or by id
// then converts the arguments to the declared types with VariantChangeType,
// gives optional arguments that were left out their declared default, and
// calls the handler. An indexed property lists its index parameters first;
// a put also lists the value last, which arrives as the named argument
// DISPID_PROPERTYPUT. A handler raises an automation error by throwing
// zwin::com::AutomationError: Invoke answers DISP_E_EXCEPTION with an
// EXCEPINFO whose scode is 0x800A0000 | id and whose description is the
// text.
// ITypeInfo answers names, ids, flags, parameter counts, enumeration
// constants in table order and a class's implemented interfaces (default
// and source); ITypeLib lists the types. Left out: type compilers
// (GetTypeComp), member addresses and DLL entries, CreateInstance, array
// and user-defined parameter types, locales (one language for all).

#include <span>
#include <string>

#include "win/com/activation.h"

typedef enum tagTYPEKIND {
  TKIND_ENUM = 0,
  TKIND_RECORD,
  TKIND_MODULE,
  TKIND_INTERFACE,
  TKIND_DISPATCH,
  TKIND_COCLASS,
  TKIND_ALIAS,
  TKIND_UNION,
} TYPEKIND;

typedef enum tagINVOKEKIND {
  INVOKE_FUNC = 1,
  INVOKE_PROPERTYGET = 2,
  INVOKE_PROPERTYPUT = 4,
  INVOKE_PROPERTYPUTREF = 8,
} INVOKEKIND;

typedef enum tagSYSKIND { SYS_WIN16 = 0, SYS_WIN32, SYS_MAC, SYS_WIN64 } SYSKIND;

#define TYPEFLAG_FAPPOBJECT 0x01
#define TYPEFLAG_FCANCREATE 0x02
#define TYPEFLAG_FHIDDEN 0x10
#define TYPEFLAG_FCONTROL 0x20
#define TYPEFLAG_FDUAL 0x40
#define TYPEFLAG_FNONEXTENSIBLE 0x80
#define TYPEFLAG_FOLEAUTOMATION 0x100
#define TYPEFLAG_FDISPATCHABLE 0x1000

#define FUNCFLAG_FRESTRICTED 0x1
#define FUNCFLAG_FSOURCE 0x2
#define FUNCFLAG_FBINDABLE 0x4
#define FUNCFLAG_FREQUESTEDIT 0x8
#define FUNCFLAG_FDISPLAYBIND 0x10
#define FUNCFLAG_FHIDDEN 0x40
#define FUNCFLAG_FDEFAULTBIND 0x20

#define IMPLTYPEFLAG_FDEFAULT 0x1
#define IMPLTYPEFLAG_FSOURCE 0x2

#define PARAMFLAG_FIN 0x01
#define PARAMFLAG_FOUT 0x02
#define PARAMFLAG_FRETVAL 0x08
#define PARAMFLAG_FOPT 0x10
#define PARAMFLAG_FHASDEFAULT 0x20

#define MEMBERID_NIL DISPID_UNKNOWN

typedef DWORD HREFTYPE;

// The attributes of a type (the fields kept of Windows' TYPEATTR).
typedef struct tagTYPEATTR {
  GUID guid;
  LCID lcid;
  MEMBERID memidConstructor;
  MEMBERID memidDestructor;
  ULONG cbSizeInstance;
  TYPEKIND typekind;
  WORD cFuncs;
  WORD cVars;
  WORD cImplTypes;
  WORD cbSizeVft;
  WORD cbAlignment;
  WORD wTypeFlags;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
} TYPEATTR, *LPTYPEATTR;

typedef struct tagELEMDESC {
  VARTYPE vt;       // the type (VT_VARIANT for any)
  WORD wParamFlags;  // PARAMFLAG_*
  VARIANT varDefaultValue;
} ELEMDESC;

// A member (the fields kept of Windows' FUNCDESC); lprgelemdescParam has
// cParams entries.
typedef struct tagFUNCDESC {
  MEMBERID memid;
  ELEMDESC* lprgelemdescParam;
  INVOKEKIND invkind;
  SHORT cParams;
  SHORT cParamsOpt;
  SHORT oVft;
  ELEMDESC elemdescFunc;
  WORD wFuncFlags;
} FUNCDESC, *LPFUNCDESC;

typedef enum tagVARKIND { VAR_PERINSTANCE = 0, VAR_STATIC, VAR_CONST, VAR_DISPATCH } VARKIND;

// An enumeration constant (the fields kept of Windows' VARDESC).
typedef struct tagVARDESC {
  MEMBERID memid;
  VARIANT* lpvarValue;
  ELEMDESC elemdescVar;
  WORD wVarFlags;
  VARKIND varkind;
} VARDESC, *LPVARDESC;

typedef struct tagTLIBATTR {
  GUID guid;
  LCID lcid;
  SYSKIND syskind;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
  WORD wLibFlags;
} TLIBATTR, *LPTLIBATTR;

struct ITypeLib;
struct ITypeComp;

struct ITypeInfo : IUnknown {
  STDMETHOD(GetTypeAttr)(TYPEATTR** attr) = 0;
  STDMETHOD(GetTypeComp)(ITypeComp** comp) = 0;
  STDMETHOD(GetFuncDesc)(UINT index, FUNCDESC** desc) = 0;
  STDMETHOD(GetVarDesc)(UINT index, VARDESC** desc) = 0;
  STDMETHOD(GetNames)(MEMBERID id, BSTR* names, UINT max, UINT* count) = 0;
  STDMETHOD(GetRefTypeOfImplType)(UINT index, HREFTYPE* ref) = 0;
  STDMETHOD(GetImplTypeFlags)(UINT index, INT* flags) = 0;
  STDMETHOD(GetIDsOfNames)(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
  STDMETHOD(Invoke)(PVOID object, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                    EXCEPINFO* exception, UINT* arg_error) = 0;
  STDMETHOD(GetDocumentation)(MEMBERID id, BSTR* name, BSTR* doc, DWORD* help_context, BSTR* help_file) = 0;
  STDMETHOD(GetDllEntry)(MEMBERID id, INVOKEKIND kind, BSTR* dll, BSTR* name, WORD* ordinal) = 0;
  STDMETHOD(GetRefTypeInfo)(HREFTYPE ref, ITypeInfo** info) = 0;
  STDMETHOD(AddressOfMember)(MEMBERID id, INVOKEKIND kind, PVOID* address) = 0;
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, PVOID* object) = 0;
  STDMETHOD(GetMops)(MEMBERID id, BSTR* mops) = 0;
  STDMETHOD(GetContainingTypeLib)(ITypeLib** lib, UINT* index) = 0;
  STDMETHOD_(void, ReleaseTypeAttr)(TYPEATTR* attr) = 0;
  STDMETHOD_(void, ReleaseFuncDesc)(FUNCDESC* desc) = 0;
  STDMETHOD_(void, ReleaseVarDesc)(VARDESC* desc) = 0;

 protected:
  ~ITypeInfo() = default;
};

struct ITypeLib : IUnknown {
  STDMETHOD_(UINT, GetTypeInfoCount)() = 0;
  STDMETHOD(GetTypeInfo)(UINT index, ITypeInfo** info) = 0;
  STDMETHOD(GetTypeInfoType)(UINT index, TYPEKIND* kind) = 0;
  STDMETHOD(GetTypeInfoOfGuid)(REFGUID guid, ITypeInfo** info) = 0;
  STDMETHOD(GetLibAttr)(TLIBATTR** attr) = 0;
  STDMETHOD(GetTypeComp)(ITypeComp** comp) = 0;
  STDMETHOD(GetDocumentation)(INT index, BSTR* name, BSTR* doc, DWORD* help_context, BSTR* help_file) = 0;
  STDMETHOD(IsName)(LPOLESTR name, ULONG hash, BOOL* found) = 0;
  STDMETHOD(FindName)(LPOLESTR name, ULONG hash, ITypeInfo** infos, MEMBERID* ids, USHORT* found) = 0;
  STDMETHOD_(void, ReleaseTLibAttr)(TLIBATTR* attr) = 0;

 protected:
  ~ITypeLib() = default;
};

namespace zwin::com {

class Invocation;

// A handler of one member: `object` is what the dispatching object passed.
using Handler = void (*)(void* object, Invocation& call);

struct ParamInfo {
  const char* name;
  VARTYPE type;           // VT_VARIANT takes any value as it comes (by reference too)
  bool optional = false;  // left out: the default below (VT_ERROR DISP_E_PARAMNOTFOUND for VT_VARIANT)
  double default_number = 0;
  const char* default_text = nullptr;  // for VT_BSTR
};

struct MemberInfo {
  DISPID id;
  const char* name;
  WORD kind;  // DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT or DISPATCH_PROPERTYPUTREF
  VARTYPE result = VT_EMPTY;
  std::span<const ParamInfo> params = {};
  Handler handler = nullptr;
  WORD flags = 0;  // FUNCFLAG_*
  const char* help = nullptr;
};

struct ConstantInfo {
  const char* name;
  LONG value;
  const char* help = nullptr;
};

struct TypeDescription;

struct ImplementedInfo {
  const TypeDescription* type;
  INT flags;  // IMPLTYPEFLAG_*
};

struct TypeDescription {
  TYPEKIND kind;  // TKIND_ENUM, TKIND_INTERFACE (custom or dual), TKIND_DISPATCH or TKIND_COCLASS
  GUID guid;
  const char* name;
  const char* help = nullptr;
  WORD flags = 0;  // TYPEFLAG_*
  std::span<const MemberInfo> members = {};
  std::span<const ConstantInfo> constants = {};
  std::span<const ImplementedInfo> implemented = {};
};

struct LibraryDescription {
  GUID guid;
  const char* name;
  const char* help;
  WORD major;
  WORD minor;
  std::span<const TypeDescription* const> types;
  const char* help_file = nullptr;  // the library's help file, for every type in it
  // Types another library defines and registers, which this one refers to
  // (Windows' imported libraries): its classes may implement them and
  // GetTypeInfoOfGuid finds them, but they are not among its own types, so
  // RegisterTypeLib writes, and UnRegisterTypeLib removes, no key of theirs.
  std::span<const TypeDescription* const> imported = {};
};

// What a handler throws to raise an automation error: scode 0x800A0000 |
// id, or `scode` when one is given (an object error, 0x80040000 + n).
struct AutomationError {
  WORD id;
  std::string text;
  std::string source;
  SCODE scode = 0;
};

// One call of a member, with its arguments converted to their types.
class ZWINAPI_EXPORT Invocation {
 public:
  Invocation(const MemberInfo& member, VARIANT* args, bool* present, VARIANT* result, WORD kind)
      : member_(member), args_(args), present_(present), result_(result), kind_(kind) {}
  // The i-th declared parameter (for a put, the value is the last).
  VARIANT& arg(size_t i) const { return args_[i]; }
  bool present(size_t i) const { return present_[i]; }
  LONG i4(size_t i) const { return args_[i].lVal; }
  // Where the result goes; a throwaway when the caller wants none.
  VARIANT& result() const { return *result_; }
  WORD kind() const { return kind_; }
  const MemberInfo& member() const { return member_; }

 private:
  const MemberInfo& member_;
  VARIANT* args_;
  bool* present_;
  VARIANT* result_;
  WORD kind_;
};

// IDispatch's work, for objects that dispatch through a table.
ZWINAPI_EXPORT HRESULT dispatch_ids_of_names(const TypeDescription& type, LPOLESTR* names, UINT count, DISPID* ids);
ZWINAPI_EXPORT HRESULT dispatch_invoke(const TypeDescription& type, void* object, DISPID id, WORD flags,
                                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* arg_error);

// Type information over the tables (a new reference; null when out of memory).
ZWINAPI_EXPORT ITypeLib* type_library(const LibraryDescription& library);
// The type information of one of the library's types, or null.
ZWINAPI_EXPORT ITypeInfo* type_info(const LibraryDescription& library, const TypeDescription& type);
// The table behind a type information made here, or null.
ZWINAPI_EXPORT const TypeDescription* description_of(ITypeInfo* info);

// The name of the function a server library exports for LoadTypeLib:
// `const zwin::com::LibraryDescription* ZwinTypeLibrary(void)`.
inline constexpr const char* kTypeLibraryExport = "ZwinTypeLibrary";

}  // namespace zwin::com

extern "C" {

// Loads the type library of a server library (its ZwinTypeLibrary export).
ZWINAPI_EXPORT HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** lib);
// Finds a registered type library by id and version ("TypeLib\{id}\maj.min").
ZWINAPI_EXPORT HRESULT LoadRegTypeLib(REFGUID guid, WORD major, WORD minor, LCID locale, ITypeLib** lib);
// Writes "TypeLib\{id}\maj.min" (help string, "0\win32" the file, FLAGS,
// HELPDIR) and "Interface\{iid}" of each of its own interfaces (not the
// imported ones) with its name and TypeLib.
ZWINAPI_EXPORT HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR full_path, LPCOLESTR help_dir);
// Removes that version, the library's key when no version is left, and its
// interfaces' keys; TYPE_E_REGISTRYACCESS when that version is not there.
ZWINAPI_EXPORT HRESULT UnRegisterTypeLib(REFGUID guid, WORD major, WORD minor, LCID locale, SYSKIND syskind);

}  // extern "C"

namespace zwin::com {

// IDispatch of an object over its table: `Derived` passes itself to the
// handlers, which cast the void* back with static_cast<Derived*>.
// `Interface` is IDispatch or a dual interface derived from it.
template <class Derived, class Interface>
class Dispatchable : public Interface {
 public:
  Dispatchable(const LibraryDescription& library, const TypeDescription& type) : library_(library), type_(type) {}

  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_INVALIDARG;
    *count = 1;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (info == nullptr) return E_INVALIDARG;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    *info = type_info(library_, type_);
    return *info == nullptr ? E_OUTOFMEMORY : S_OK;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    return dispatch_ids_of_names(type_, names, count, ids);
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                      UINT* arg_error) override {
    return dispatch_invoke(type_, static_cast<Derived*>(this), id, flags, params, result, exception, arg_error);
  }

 protected:
  ~Dispatchable() = default;

 private:
  const LibraryDescription& library_;
  const TypeDescription& type_;
};

}  // namespace zwin::com
