#include "registration.h"

#include <string>

namespace zsrvctl {

HRESULT register_server(HINSTANCE instance) {
  char path[4096];
  const DWORD n = GetModuleFileNameA(instance, path, sizeof path);
  if (n == 0 || n >= sizeof path) return SELFREG_E_TYPELIB;
  const std::u16string wide = zwin::ansi_to_wide(path);
  ITypeLib* lib = nullptr;
  if (FAILED(LoadTypeLib(wide.c_str(), &lib))) return SELFREG_E_TYPELIB;
  const HRESULT hr = RegisterTypeLib(lib, wide.c_str(), nullptr);
  lib->Release();
  if (FAILED(hr)) return SELFREG_E_TYPELIB;
  return COleObjectFactory::UpdateRegistryAll(TRUE) ? S_OK : SELFREG_E_CLASS;
}

HRESULT unregister_server(const zwin::com::LibraryDescription& library) {
  UnRegisterTypeLib(library.guid, library.major, library.minor, 0, SYS_WIN32);
  return COleObjectFactory::UpdateRegistryAll(FALSE) ? S_OK : SELFREG_E_CLASS;
}

}  // namespace zsrvctl
