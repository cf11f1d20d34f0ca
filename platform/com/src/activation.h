#pragma once
// Activation's steps, shared between its files.

#include "windows.h"

namespace zwin::com {

// The class object of a class served by a local server program (started
// when it is not running). REGDB_E_CLASSNOTREG when the class has no
// LocalServer32.
HRESULT local_class_object(REFCLSID clsid, REFIID iid, void** object);

}  // namespace zwin::com
