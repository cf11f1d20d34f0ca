// OspreyHub.dll's exports and its application object: the class object of
// DuvizurEZ, unloading, and the registration of the class and its type
// library.

#include <mutex>
#include <thread>

#include "win/com/server_module.h"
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

zwin::com::StaticFactory<CDuvizurEZ> g_factory(g_locks);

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

ZEXPORT HRESULT DllRegisterServer() { return zwin::com::register_server_with_types(ospreyhub::registration()); }

ZEXPORT HRESULT DllUnregisterServer() {
  return zwin::com::unregister_server_with_types(ospreyhub::registration(), LIBID_OSPREYCENTRALLib);
}
