// OspreyTraps.dll's exports: the class object of RazoDod, unloading, and the
// registration of the class and its type library.

#include <new>

#include "razodod.h"

namespace razodod {

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

namespace {

class Factory final : public IClassFactory {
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
  // The class object is static; its references count as locks.
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++g_locks); }
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--g_locks); }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* object = new (std::nothrow) CRazoDod;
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

Factory g_factory;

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

ZEXPORT HRESULT DllRegisterServer() {
  const zwin::com::ClassRegistration reg = razodod::registration();
  if (HRESULT hr = zwin::com::register_class(reg); FAILED(hr)) return hr;
  const std::u16string path = zwin::ansi_to_wide(reg.server);
  ITypeLib* lib = nullptr;
  if (FAILED(LoadTypeLib(path.c_str(), &lib))) return SELFREG_E_TYPELIB;
  const HRESULT hr = RegisterTypeLib(lib, path.c_str(), nullptr);
  lib->Release();
  return FAILED(hr) ? SELFREG_E_TYPELIB : S_OK;
}

ZEXPORT HRESULT DllUnregisterServer() {
  zwin::com::unregister_class(razodod::registration());
  UnRegisterTypeLib(LIBID_RAZODODTINGSLib, 1, 0, 0, SYS_WIN32);
  return S_OK;
}
