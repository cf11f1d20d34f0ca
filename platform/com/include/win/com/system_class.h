#pragma once
// Classes the platform itself serves.

#include "win/com/activation.h"

namespace zwin::com {

// A class the platform itself serves, as Windows serves its standard font
// object from its automation library: in-process activation finds it in
// every process before the registry, without any registration. `get`
// answers as a DllGetClassObject. The library that adds a class removes it
// before it is unloaded.
ZWINAPI_EXPORT void add_system_class(REFCLSID clsid, LPFNGETCLASSOBJECT get);
ZWINAPI_EXPORT void remove_system_class(REFCLSID clsid);

}  // namespace zwin::com
