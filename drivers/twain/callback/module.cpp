// twxcallbk.dll's exports: the class object of RelayCallBk, unloading, and
// the registration of the class with its type library.

#include <new>

#include "relay_callbk.h"
#include "win/ui/resource.h"

namespace twxcallbk {

namespace {

constexpr ZwinStringEntry kStrings[] = {{100, "Twxcallbk"}};

class ClassObject final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++g_locks); }
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--g_locks); }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* object = new (std::nothrow) RelayCallBk;
    if (object == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    g_locks += lock ? 1 : -1;
    return S_OK;
  }
};

ClassObject g_class_object;

zwin::com::ClassRegistration registration() {
  zwin::com::ClassRegistration r{CLSID_RelayCallBk, "RelayCallBk Class", kRelayCallBkProgID,
                                 "RelayCallBk.RelayCallBk", {}};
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
  if (clsid != CLSID_RelayCallBk) return CLASS_E_CLASSNOTAVAILABLE;
  return twxcallbk::g_class_object.QueryInterface(iid, out);
}

ZEXPORT HRESULT DllCanUnloadNow() {
  return twxcallbk::g_objects == 0 && twxcallbk::g_locks == 0 ? S_OK : S_FALSE;
}

ZEXPORT HRESULT DllRegisterServer() {
  const zwin::com::ClassRegistration reg = twxcallbk::registration();
  if (HRESULT hr = zwin::com::register_class(reg); FAILED(hr)) return hr;
  const std::u16string path = zwin::ansi_to_wide(reg.server);
  ITypeLib* lib = nullptr;
  if (FAILED(LoadTypeLib(path.c_str(), &lib))) return SELFREG_E_TYPELIB;
  const HRESULT hr = RegisterTypeLib(lib, path.c_str(), nullptr);
  lib->Release();
  return FAILED(hr) ? SELFREG_E_TYPELIB : S_OK;
}

ZEXPORT HRESULT DllUnregisterServer() {
  zwin::com::unregister_class(twxcallbk::registration());
  UnRegisterTypeLib(LIBID_TWXCALLBKLib, 1, 0, 0, SYS_WIN32);
  return S_OK;
}
