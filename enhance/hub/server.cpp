// OspreyHub.dll's exports and its application object: the class object of
// DuvizurEZ, unloading, and the registration of the class and its type
// library.

#include <new>
#include <mutex>
#include <thread>

#include "duvizurez.h"

namespace ospreyhub {

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

namespace {

// The library's application object: COM is initialised on the thread that
// first asks the library for a class object, and ended when the library
// may unload on that thread.
class COspreyCentralApp {
 public:
  void InitInstance() {
    std::lock_guard hold(lock_);
    if (started_) return;
    started_ = SUCCEEDED(CoInitialize(nullptr));
    thread_ = std::this_thread::get_id();
  }
  void ExitInstance() {
    std::lock_guard hold(lock_);
    if (!started_ || thread_ != std::this_thread::get_id()) return;
    CoUninitialize();
    started_ = false;
  }

 private:
  std::mutex lock_;
  bool started_ = false;
  std::thread::id thread_;
};

COspreyCentralApp g_app;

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
    auto* object = new (std::nothrow) CDuvizurEZ;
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
  zwin::com::ClassRegistration r{CLSID_DuvizurEZ, "DuvizurEZ Class", "DuvizurEZ.DuvizurEZ.1", "DuvizurEZ.DuvizurEZ",
                                 {}};
  r.server = zwin::com::module_path_of(reinterpret_cast<const void*>(&g_objects));
  r.typelib = &LIBID_OSPREYCENTRALLib;
  return r;
}

}  // namespace
}  // namespace ospreyhub

ZEXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (clsid != CLSID_DuvizurEZ) return CLASS_E_CLASSNOTAVAILABLE;
  ospreyhub::g_app.InitInstance();
  return ospreyhub::g_factory.QueryInterface(iid, out);
}

ZEXPORT HRESULT DllCanUnloadNow() {
  if (ospreyhub::g_objects != 0 || ospreyhub::g_locks != 0) return S_FALSE;
  ospreyhub::g_app.ExitInstance();
  return S_OK;
}

ZEXPORT HRESULT DllRegisterServer() {
  const zwin::com::ClassRegistration reg = ospreyhub::registration();
  if (HRESULT hr = zwin::com::register_class(reg); FAILED(hr)) return hr;
  const std::u16string path = zwin::ansi_to_wide(reg.server);
  ITypeLib* lib = nullptr;
  if (FAILED(LoadTypeLib(path.c_str(), &lib))) return SELFREG_E_TYPELIB;
  const HRESULT hr = RegisterTypeLib(lib, path.c_str(), nullptr);
  lib->Release();
  return FAILED(hr) ? SELFREG_E_TYPELIB : S_OK;
}

ZEXPORT HRESULT DllUnregisterServer() {
  zwin::com::unregister_class(ospreyhub::registration());
  UnRegisterTypeLib(LIBID_OSPREYCENTRALLib, 1, 0, 0, SYS_WIN32);
  return S_OK;
}
