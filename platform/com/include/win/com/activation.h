#pragma once
// Apartments, class ids and ProgIDs, activation and registration.
//
// Every thread that uses COM calls CoInitialize(Ex) first and is then a
// single-threaded apartment: the objects it makes are called on it. Class
// registrations live in the registry under HKEY_CLASSES_ROOT as on Windows
// ("CLSID\{...}" with InprocServer32, LocalServer32, ProgID, TreatAs;
// "<ProgID>\CLSID" and CurVer). In-process servers are shared objects
// loaded on demand through their DllGetClassObject and unloaded by
// CoFreeUnusedLibraries once their DllCanUnloadNow answers S_OK. HRESULTs
// of servers pass through unchanged, positive ones included.
// Left out: multithreaded apartments (COINIT_MULTITHREADED gives
// RPC_E_CHANGED_MODE), remote activation, aggregation across processes,
// AutoTreatAs, the running object table, security.

#include "win/com/automation.h"

#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

#define REGCLS_SINGLEUSE 0
#define REGCLS_MULTIPLEUSE 1
#define REGCLS_MULTI_SEPARATE 2

typedef struct _COSERVERINFO COSERVERINFO;
struct IBindCtx;

// An object that can be told to enter its running state (an object of a
// program that is loaded but not yet running).
struct IRunnableObject : IUnknown {
  STDMETHOD(GetRunningClass)(LPCLSID clsid) = 0;
  STDMETHOD(Run)(IBindCtx* context) = 0;
  STDMETHOD_(BOOL, IsRunning)() = 0;
  STDMETHOD(LockRunning)(BOOL lock, BOOL last_unlock_closes) = 0;
  STDMETHOD(SetContainedObject)(BOOL contained) = 0;

 protected:
  ~IRunnableObject() = default;
};

typedef HRESULT (*LPFNGETCLASSOBJECT)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT (*LPFNCANUNLOADNOW)(void);
typedef HRESULT (*LPFNREGISTERSERVER)(void);

extern "C" {

ZWINAPI_EXPORT HRESULT CoInitialize(LPVOID reserved);
ZWINAPI_EXPORT HRESULT CoInitializeEx(LPVOID reserved, DWORD model);
ZWINAPI_EXPORT void CoUninitialize(void);

ZWINAPI_EXPORT LPVOID CoTaskMemAlloc(SIZE_T size);
ZWINAPI_EXPORT void CoTaskMemFree(LPVOID block);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case, in CoTaskMemAlloc
// memory.
ZWINAPI_EXPORT HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
ZWINAPI_EXPORT HRESULT StringFromIID(REFIID iid, LPOLESTR* text);
// Into a buffer of `size` characters; the characters written with the NUL,
// or 0 when it does not fit.
ZWINAPI_EXPORT int StringFromGUID2(REFGUID guid, LPOLESTR text, int size);
// A braced class id, or a ProgID; CO_E_CLASSSTRING otherwise.
ZWINAPI_EXPORT HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
ZWINAPI_EXPORT HRESULT IIDFromString(LPCOLESTR text, LPIID iid);
// "<ProgID>\CLSID", following "<ProgID>\CurVer" when the ProgID has no
// CLSID of its own; CO_E_CLASSSTRING for a ProgID not registered.
ZWINAPI_EXPORT HRESULT CLSIDFromProgID(LPCOLESTR progid, LPCLSID clsid);
// "CLSID\{...}\ProgID"; REGDB_E_CLASSNOTREG when the class has none.
ZWINAPI_EXPORT HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progid);

// Makes `old_class` be created as `new_class` ("CLSID\{old}\TreatAs").
// A null new class, or the old class itself, removes the link. The old
// class must have its key: REGDB_E_CLASSNOTREG otherwise;
// REGDB_E_WRITEREGDB when the registry cannot be written.
ZWINAPI_EXPORT HRESULT CoTreatAsClass(REFCLSID old_class, REFCLSID new_class);
// The class `old_class` is created as (one link): S_OK, or S_FALSE with
// the class itself when it has no link.
ZWINAPI_EXPORT HRESULT CoGetTreatAsClass(REFCLSID old_class, LPCLSID new_class);

// Activation follows TreatAs links (up to 16; a longer chain or a loop gives
// REGDB_E_CLASSNOTREG), asks the class objects this process registered,
// then the in-process server, then the local server, as the context allows.
ZWINAPI_EXPORT HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, COSERVERINFO* server, REFIID iid,
                                        LPVOID* object);
ZWINAPI_EXPORT HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid,
                                        LPVOID* object);
// Puts an object into its running state: its IRunnableObject's Run (with
// no bind context) when it has one, else S_OK, as for an object that runs
// once made (a local server's object always does: its proxy has no
// IRunnableObject). E_INVALIDARG for a null object.
ZWINAPI_EXPORT HRESULT OleRun(LPUNKNOWN object);
// Unloads every in-process server whose DllCanUnloadNow answers S_OK.
ZWINAPI_EXPORT void CoFreeUnusedLibraries(void);

// Class objects of this process, found by activation in this process and,
// for CLSCTX_LOCAL_SERVER, by clients in other processes.
ZWINAPI_EXPORT HRESULT CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN object, DWORD context, DWORD flags,
                                             LPDWORD cookie);
ZWINAPI_EXPORT HRESULT CoRevokeClassObject(DWORD cookie);

}  // extern "C"

#ifdef __cplusplus
#include <string>
#include <vector>
namespace zwin::com {

// "{...}" of a GUID as 8-bit text.
ZWINAPI_EXPORT std::string guid_text(REFGUID guid);
// A braced GUID read from 8-bit text; false when it is not one.
ZWINAPI_EXPORT bool guid_from_text(const std::string& text, GUID& guid);

// What a server writes for one class with its DllRegisterServer.
struct ClassRegistration {
  CLSID clsid;
  std::string description;         // the class key's default value
  std::string progid;              // versioned ProgID, may be empty
  std::string independent_progid;  // version-independent ProgID, may be empty
  std::string server;              // native path of the library or program
  bool local_server = false;       // LocalServer32 (a program) instead of InprocServer32
  std::string threading = "Apartment";
  bool programmable = true;
  const GUID* typelib = nullptr;   // written as "TypeLib" when given
};

// Writes the keys of a class; S_OK or SELFREG_E_CLASS.
ZWINAPI_EXPORT HRESULT register_class(const ClassRegistration& reg);
// Removes the class key and the ProgID keys that name this class, passing
// over those already gone: S_OK when none is left, SELFREG_E_CLASS when one
// cannot be removed (the others are removed all the same).
ZWINAPI_EXPORT HRESULT unregister_class(const ClassRegistration& reg);
// Removes a class's TreatAs link, and its class key when nothing else is
// left in it (a key made for the link alone): S_OK when neither is left for
// it (none was there either), REGDB_E_WRITEREGDB when the registry refuses.
ZWINAPI_EXPORT HRESULT remove_treat_as(REFCLSID clsid);
// Removes the keys of a type library's version (its interfaces, its version
// key, the library's key once no version is left), passing over those
// already gone: S_OK when none is left, TYPE_E_REGISTRYACCESS when one
// cannot be removed. UnRegisterTypeLib does the same but answers
// TYPE_E_REGISTRYACCESS for a version that was not registered.
ZWINAPI_EXPORT HRESULT unregister_type_library(REFGUID library, WORD major, WORD minor);

// The native path of the library (or program) that holds an address, for
// the registration of a server's own file.
ZWINAPI_EXPORT std::string module_path_of(const void* address);

// The folder of this user's local-server sockets for this ZIVRA_ROOT (made
// when missing); false when it cannot be used. Programs keep their own
// locks there too (a program's single-instance lock).
ZWINAPI_EXPORT bool local_server_folder(std::string& folder);

}  // namespace zwin::com
#endif
