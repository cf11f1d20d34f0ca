#pragma once
// Activation's steps, shared between its files.

#include "windows.h"

namespace zwin::com {

// The class object of a class served by a local server program (started
// when it is not running). REGDB_E_CLASSNOTREG when the class has no
// LocalServer32.
HRESULT local_class_object(REFCLSID clsid, REFIID iid, void** object);

// A class object this process registered for the context (a new
// reference), or null.
IUnknown* registered_object(REFCLSID clsid, DWORD context);

// Clients of other processes reach a class object registered for
// CLSCTX_LOCAL_SERVER through a socket named for its class; its end.
HRESULT serve_class(REFCLSID clsid, DWORD cookie);
void stop_serving_class(DWORD cookie);

}  // namespace zwin::com
