#pragma once
// Registration of a control library: its type library, its classes, and
// the treat-as link that makes the control's older class id load the
// current one. Each library's DllRegisterServer and DllUnregisterServer set
// its module state and return what these return.

#include "windows.h"

// S_OK; SELFREG_E_TYPELIB (0x80040200) when the type library or a treat-as
// step fails, SELFREG_E_CLASS (0x80040201) when the classes cannot be
// registered.
HRESULT ZivraOcxRegisterServer(REFGUID typelib, REFCLSID older, REFCLSID current);
// Removes whatever of the registration is still there (the older id's alias,
// and its key when made for the alias alone; the type library; the classes),
// so it can be run again after one cut short: S_OK when nothing is left;
// SELFREG_E_CLASS when the alias or the classes cannot be removed,
// SELFREG_E_TYPELIB when the type library cannot.
HRESULT ZivraOcxUnregisterServer(REFGUID typelib, REFCLSID older, REFCLSID current);
// Makes `from` an alias of `to`, or removes its alias when the two are
// equal; a class without a key gets "CLSID\{from}" first. FALSE after a
// reported failure.
BOOL ZivraOcxTreatAs(REFCLSID from, REFCLSID to);
// Creates the key and closes it again (the text is checked only): 20160 for
// a null root, 20198 for a null path or text, 20099 when it cannot be made.
void ZivraOcxCreateClassKey(HKEY root, LPCSTR path, LPCSTR text);

// The exports every control library has: its type library, its class
// objects, whether it can be unloaded, and its registration with the
// treat-as link from `older` to `current`.
#define ZIVRA_OCX_EXPORTS(app, library, typelib, older, current)                                        \
  ZEXPORT const zwin::com::LibraryDescription* ZwinTypeLibrary() { return &(library); }                 \
  ZEXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {                          \
    return (app).GetClassObject(clsid, iid, out);                                                      \
  }                                                                                                    \
  ZEXPORT HRESULT DllCanUnloadNow() { return (app).CanUnloadNow(); }                                   \
  ZEXPORT HRESULT DllRegisterServer() {                                                                \
    AFX_MANAGE_STATE(app);                                                                             \
    return ZivraOcxRegisterServer((typelib), (older), (current));                                      \
  }                                                                                                    \
  ZEXPORT HRESULT DllUnregisterServer() {                                                              \
    AFX_MANAGE_STATE(app);                                                                             \
    return ZivraOcxUnregisterServer((typelib), (older), (current));                                    \
  }
