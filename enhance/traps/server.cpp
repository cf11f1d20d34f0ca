// OspreyTraps.dll's exports: the class object of RazoDod, unloading, and the
// registration of the class and its type library.

#include "com_server.h"
#include "razodod.h"

namespace razodod {

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

namespace {

osprey::StaticFactory<CRazoDod> g_factory(g_locks);

zwin::com::ClassRegistration registration() {
  zwin::com::ClassRegistration r{CLSID_RazoDod, "RazoDod Class", "RazoDod.RazoDod.1", "RazoDod.RazoDod", {}};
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
  return razodod::g_objects == 0 && razodod::g_locks == 0 ? S_OK : S_FALSE;
}

ZEXPORT HRESULT DllRegisterServer() { return osprey::register_server(razodod::registration()); }

ZEXPORT HRESULT DllUnregisterServer() {
  return osprey::unregister_server(razodod::registration(), LIBID_RAZODODTINGSLib);
}
