/*
 * Registers a control library, type library first and class factories second, and removes both
 * again; the result code tells which of the two steps failed.
 */
#include "registration.h"

#include <string>

namespace zsrvctl {

HRESULT register_server(HINSTANCE instance) {
  char path[4096];
  const DWORD n = GetModuleFileNameA(instance, path, sizeof path);
  // A path too long for the buffer is cut and n comes back as 4096, so equality counts as failure.
  if (n == 0 || n >= sizeof path) return SELFREG_E_TYPELIB;
  const std::u16string wide = zwin::ansi_to_wide(path);
  ITypeLib* lib = nullptr;
  if (FAILED(LoadTypeLib(wide.c_str(), &lib))) return SELFREG_E_TYPELIB;
  const HRESULT hr = RegisterTypeLib(lib, wide.c_str(), nullptr);
  lib->Release();
  if (FAILED(hr)) return SELFREG_E_TYPELIB;
  return COleObjectFactory::UpdateRegistryAll(TRUE) ? S_OK : SELFREG_E_CLASS;
}

// The type library and the classes, whatever of them is still there.
HRESULT unregister_server(const zwin::com::LibraryDescription& library) {
  const HRESULT types = zwin::com::unregister_type_library(library.guid, library.major, library.minor);
  // Runs even when the type library step failed; a failure here is the one reported.
  if (!COleObjectFactory::UpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
  return FAILED(types) ? SELFREG_E_TYPELIB : S_OK;
}

}  // namespace zsrvctl
