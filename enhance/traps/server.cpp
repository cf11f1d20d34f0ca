// OspreyTraps.dll's exports: the class object of RazoDod, unloading, and the
// registration of the class and its type library.

#include "win/com/server_module.h"
#include "razodod.h"

namespace razodod {

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

namespace {

// Shares g_locks with DllCanUnloadNow, so a lock taken through the factory keeps the library
// loaded.
zwin::com::StaticFactory<CRazoDod> g_factory(g_locks);

zwin::com::ClassRegistration registration() {
  zwin::com::ClassRegistration r{CLSID_RazoDod, "RazoDod Class", "RazoDod.RazoDod.1", "RazoDod.RazoDod", {}};
  // The address of a variable inside this library leads to the library's own file, not to the
  // program that loaded it.
  r.server = zwin::com::module_path_of(reinterpret_cast<const void*>(&g_objects));
  r.typelib = &LIBID_RAZODODTINGSLib;
  return r;
}

}  // namespace
}  // namespace razodod

ZEXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (clsid != CLSID_RazoDod) return CLASS_E_CLASSNOTAVAILABLE;
  return razodod::g_factory.QueryInterface(iid, out);
}

ZEXPORT HRESULT DllCanUnloadNow() {
  // Both counts must be zero: a live object still needs this code, and a lock holds the library
  // even when no object exists.
  return razodod::g_objects == 0 && razodod::g_locks == 0 ? S_OK : S_FALSE;
}

ZEXPORT HRESULT DllRegisterServer() { return zwin::com::register_server_with_types(razodod::registration()); }

ZEXPORT HRESULT DllUnregisterServer() {
  return zwin::com::unregister_server_with_types(razodod::registration(), LIBID_RAZODODTINGSLib);
}
