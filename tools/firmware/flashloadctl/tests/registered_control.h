#pragma once
// The loader control's library, loaded and registered as an installer does.

#include <windows.h>

#include "win/ole.h"

namespace enginetest {

// Loads the library of the loader control and registers it (the library
// stays loaded for the test's process); 0 when either fails.
inline HMODULE registered_control(const char* path) {
  HMODULE library = LoadLibraryA(path);
  if (library == 0) return 0;
  auto reg = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
  return reg != nullptr && reg() == S_OK ? library : 0;
}

}  // namespace enginetest
