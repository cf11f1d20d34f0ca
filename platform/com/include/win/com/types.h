/*
 * Gives COM code its shared vocabulary: identifiers compared by their bytes, result codes packed
 * into one signed number, and the two root interfaces. A call reports its outcome through an
 * HRESULT, which callers test by sign with SUCCEEDED and FAILED, while the object itself comes
 * back through an out pointer. A client asks an IClassFactory for an object, moves between its
 * interfaces with QueryInterface and gives references back with Release. The interface ids are
 * only declared here, so a program using them must link the library that defines them.
 */
#pragma once
// COM's basic types: GUIDs, HRESULTs, OLE strings and IUnknown.
//
// Interfaces are C++ classes of pure virtual functions, so an object's
// first word is its table of functions in slot order, as COM lays it out.
// OLE characters are UTF-16 (`char16_t`); they meet the libraries' 8-bit
// strings through Windows-1252 (win/com/automation.h).

#include <cstring>

#include "win/types.h"

typedef LONG HRESULT;
typedef LONG SCODE;
typedef char16_t OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

// The fields fill 16 bytes with no padding, which the assertion below guards: comparison works on
// raw bytes, and a padding byte could make equal ids differ.
typedef struct _GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
static_assert(sizeof(GUID) == 16);

inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline BOOL IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
#define IsEqualIID IsEqualGUID
#define IsEqualCLSID IsEqualGUID

#define STDMETHODCALLTYPE
#define STDMETHOD(name) virtual HRESULT STDMETHODCALLTYPE name
#define STDMETHOD_(type, name) virtual type STDMETHODCALLTYPE name
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define STDAPI extern "C" HRESULT STDMETHODCALLTYPE

// Only the sign decides, so S_FALSE (1) counts as success; a comparison with S_OK would take it
// for a failure.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
#define SCODE_CODE(sc) ((sc) & 0xFFFF)
// Severity goes to bit 31 and the facility to bit 16 and up: (1, 7, 5) gives 0x80070005. Nothing
// is masked, so a code above 0xFFFF would run into the facility.
#define MAKE_HRESULT(sev, fac, code) \
  ((HRESULT)(((unsigned long)(sev) << 31) | ((unsigned long)(fac) << 16) | ((unsigned long)(code))))
// Zero and values already negative as an HRESULT pass unchanged, so 0 stays S_OK; Win32 error 5
// becomes 0x80070005, which is E_ACCESSDENIED. The argument is evaluated twice.
#define HRESULT_FROM_WIN32(x) \
  ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x) & 0x0000FFFF) | (7 << 16) | 0x80000000)))

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_HANDLE ((HRESULT)0x80070006L)
#define E_ABORT ((HRESULT)0x80004004L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_ACCESSDENIED ((HRESULT)0x80070005L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111L)
#define REGDB_E_READREGDB ((HRESULT)0x80040150L)
#define REGDB_E_WRITEREGDB ((HRESULT)0x80040151L)
#define REGDB_E_KEYMISSING ((HRESULT)0x80040152L)
#define REGDB_E_INVALIDVALUE ((HRESULT)0x80040153L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define REGDB_E_IIDNOTREG ((HRESULT)0x80040155L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)
#define CO_E_ALREADYINITIALIZED ((HRESULT)0x800401F1L)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3L)
#define CO_E_DLLNOTFOUND ((HRESULT)0x800401F8L)
#define CO_E_ERRORINDLL ((HRESULT)0x800401F9L)
#define CO_E_APPNOTFOUND ((HRESULT)0x800401F5L)
#define CO_E_SERVER_EXEC_FAILURE ((HRESULT)0x80080005L)
#define CO_E_OBJNOTCONNECTED ((HRESULT)0x800401FDL)
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106L)
#define RPC_E_DISCONNECTED ((HRESULT)0x80010108L)
#define RPC_E_CALL_REJECTED ((HRESULT)0x80010001L)
#define RPC_E_SERVERCALL_RETRYLATER ((HRESULT)0x8001010AL)
#define RPC_E_WRONG_THREAD ((HRESULT)0x8001010EL)
#define RPC_E_INVALID_DATA ((HRESULT)0x8001000FL)
#define RPC_S_SERVER_UNAVAILABLE_HR ((HRESULT)0x800706BAL)
#define SELFREG_E_TYPELIB ((HRESULT)0x80040200L)
#define SELFREG_E_CLASS ((HRESULT)0x80040201L)
#define TYPE_E_ELEMENTNOTFOUND ((HRESULT)0x8002802BL)
#define TYPE_E_LIBNOTREGISTERED ((HRESULT)0x8002801DL)
#define TYPE_E_REGISTRYACCESS ((HRESULT)0x8002801CL)
// The first two values equal the SELFREG_E codes above, so such a code can be understood only by
// knowing which call returned it.
#define CONNECT_E_NOCONNECTION ((HRESULT)0x80040200L)
#define CONNECT_E_ADVISELIMIT ((HRESULT)0x80040201L)
#define CONNECT_E_CANNOTCONNECT ((HRESULT)0x80040202L)

extern "C" {
ZWINAPI_EXPORT extern const IID IID_NULL;
ZWINAPI_EXPORT extern const IID IID_IUnknown;
ZWINAPI_EXPORT extern const IID IID_IClassFactory;
ZWINAPI_EXPORT extern const IID IID_IDispatch;
ZWINAPI_EXPORT extern const IID IID_ITypeInfo;
ZWINAPI_EXPORT extern const IID IID_ITypeLib;
ZWINAPI_EXPORT extern const IID IID_IConnectionPointContainer;
ZWINAPI_EXPORT extern const IID IID_IConnectionPoint;
ZWINAPI_EXPORT extern const IID IID_IEnumConnections;
ZWINAPI_EXPORT extern const IID IID_IEnumConnectionPoints;
ZWINAPI_EXPORT extern const IID IID_IMessageFilter;
ZWINAPI_EXPORT extern const IID IID_IRunnableObject;
}
#define CLSID_NULL IID_NULL
#define GUID_NULL IID_NULL

struct IUnknown {
  STDMETHOD(QueryInterface)(REFIID iid, void** object) = 0;
  STDMETHOD_(ULONG, AddRef)() = 0;
  STDMETHOD_(ULONG, Release)() = 0;

 protected:
  // Protected, so nobody can delete an object through an interface pointer instead of calling
  // Release, and not virtual, because a virtual destructor would add entries to the function
  // table.
  ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

struct IClassFactory : IUnknown {
  STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** object) = 0;
  STDMETHOD(LockServer)(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};
