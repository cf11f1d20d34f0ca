#pragma once
// Registering a server control library: its type library (from the
// library's own file) and then its classes.

#include "win/ocx.h"

namespace zsrvctl {

// DllRegisterServer's work, run under the module's state.
HRESULT register_server(HINSTANCE instance);
// DllUnregisterServer's: the type library and the classes' keys.
HRESULT unregister_server(const zwin::com::LibraryDescription& library);

}  // namespace zsrvctl
