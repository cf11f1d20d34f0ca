#pragma once
// The glue every server control library repeats around its one control:
// the control's answers from its type descriptions, and the in-process
// server's exports. A library with more exports adds them after these.

#include "registration.h"
#include "win/ocx.h"

// The control's type library, dispatch and event types, class and misc status.
#define ZSRVCTL_CONTROL_TYPES(cls, library, dispatch, events, coclass, misc)                        \
  const zwin::com::LibraryDescription& cls::GetTypeLibrary() const { return library; }              \
  const zwin::com::TypeDescription& cls::GetDispatchType() const { return dispatch; }               \
  const zwin::com::TypeDescription* cls::GetEventType() const { return &(events); }                 \
  const zwin::com::TypeDescription* cls::GetClassType() const { return &(coclass); }                \
  DWORD cls::GetMiscStatus() const { return misc; }

// The type library, the class object of a class id, and whether the library
// may be unloaded.
#define ZSRVCTL_SERVER_EXPORTS(app, library)                                                        \
  ZEXPORT const zwin::com::LibraryDescription* ZwinTypeLibrary() { return &(library); }             \
  ZEXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {                      \
    return (app).GetClassObject(clsid, iid, out);                                                  \
  }                                                                                                \
  ZEXPORT HRESULT DllCanUnloadNow() { return (app).CanUnloadNow(); }

// Registration of the type library from the library's own file, then the
// classes; unregistration takes both out again.
#define ZSRVCTL_TYPELIB_REGISTRATION(app, library)                                                  \
  ZEXPORT HRESULT DllRegisterServer() {                                                            \
    AFX_MANAGE_STATE(app);                                                                         \
    return zsrvctl::register_server(AfxGetInstanceHandle());                                       \
  }                                                                                                \
  ZEXPORT HRESULT DllUnregisterServer() {                                                          \
    AFX_MANAGE_STATE(app);                                                                         \
    return zsrvctl::unregister_server(library);                                                    \
  }

// Registration of the class factories alone.
#define ZSRVCTL_CLASS_REGISTRATION(app)                                                             \
  ZEXPORT HRESULT DllRegisterServer() {                                                            \
    AFX_MANAGE_STATE(app);                                                                         \
    return COleObjectFactory::UpdateRegistryAll(TRUE) ? S_OK : SELFREG_E_CLASS;                    \
  }                                                                                                \
  ZEXPORT HRESULT DllUnregisterServer() {                                                          \
    AFX_MANAGE_STATE(app);                                                                         \
    return COleObjectFactory::UpdateRegistryAll(FALSE) ? S_OK : SELFREG_E_CLASS;                   \
  }
