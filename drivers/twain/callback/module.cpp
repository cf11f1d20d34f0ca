// twxcallbk.dll's exports: the class object of RelayCallBk, unloading, and
// the registration of the class with its type library.

#include "relay_callbk.h"
#include "win/com/server_module.h"
#include "win/ui/resource.h"

namespace twxcallbk {

namespace {

constexpr ZwinStringEntry kStrings[] = {{100, "Twxcallbk"}};

// Shares g_locks with DllCanUnloadNow, so locks counted by the class object hold the library in
// memory.
zwin::com::StaticFactory<RelayCallBk> g_class_object(g_locks);

zwin::com::ClassRegistration registration() {
  zwin::com::ClassRegistration r{CLSID_RelayCallBk, "RelayCallBk Class", kRelayCallBkProgID,
                                 "RelayCallBk.RelayCallBk", {}};
  // g_objects is a variable of this library, so its address identifies this module rather than the
  // host program.
  r.server = zwin::com::module_path_of(reinterpret_cast<const void*>(&g_objects));
  r.typelib = &LIBID_TWXCALLBKLib;
  return r;
}

}  // namespace
}  // namespace twxcallbk

ZWIN_RESOURCES(nullptr, twxcallbk::kStrings)

ZEXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // This library serves a single class; the output is already null when another is asked for.
  if (clsid != CLSID_RelayCallBk) return CLASS_E_CLASSNOTAVAILABLE;
  return twxcallbk::g_class_object.QueryInterface(iid, out);
}

ZEXPORT HRESULT DllCanUnloadNow() {
  // Both counts must be zero: a live object still needs its method code, and a locked class object
  // must stay available.
  return twxcallbk::g_objects == 0 && twxcallbk::g_locks == 0 ? S_OK : S_FALSE;
}

ZEXPORT HRESULT DllRegisterServer() { return zwin::com::register_server_with_types(twxcallbk::registration()); }

ZEXPORT HRESULT DllUnregisterServer() {
  // Uses the same record as registration, so both work on the same class and ProgID names.
  return zwin::com::unregister_server_with_types(twxcallbk::registration(), LIBID_TWXCALLBKLib);
}
