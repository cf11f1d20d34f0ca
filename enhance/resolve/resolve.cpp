// Resolve: the hub's exception resolution plug-in as a local COM server. The
// program does nothing of its own: "-Embedding" serves the class until its
// last object goes, "-RegServer" and "-UnregServer" write and remove its
// registration.

#include <strings.h>

#include <cstdio>
#include <string>

#include "auto_resolve_class.h"
#include "win/com/activation.h"
#include "windows.h"

namespace {

using osprey::resolve::AutoResolveClass;
using osprey::resolve::CLSID_AutoResolveClass;

class Factory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* plugin = new AutoResolveClass();
    const HRESULT hr = plugin->QueryInterface(iid, out);
    plugin->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

zwin::com::ClassRegistration registration() {
  zwin::com::ClassRegistration r{CLSID_AutoResolveClass, "AutoResolveControl.AutoResolveClass",
                                 kOspreyAutoResolveProgId, "", {}};
  r.server = zwin::com::module_path_of(reinterpret_cast<const void*>(&registration));
  r.local_server = true;
  return r;
}

int serve() {
  if (FAILED(CoInitialize(nullptr))) return 1;
  zwin::forms::App::Title = "Resolve";
  Factory factory;
  DWORD cookie = 0;
  if (FAILED(CoRegisterClassObject(CLSID_AutoResolveClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                   &cookie))) {
    std::fprintf(stderr, "Resolve: the class could not be offered to its clients\n");
    CoUninitialize();
    return 1;
  }
  MSG msg;
  while (GetMessageA(&msg, 0, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  CoRevokeClassObject(cookie);
  CoUninitialize();
  return 0;
}

void usage(FILE* to) {
  std::fprintf(to,
               "usage: Resolve -RegServer | -UnregServer | -Embedding\n"
               "  -RegServer    register the class AutoResolveControl.AutoResolveClass (this program as its local "
               "server)\n"
               "  -UnregServer  remove that registration\n"
               "  -Embedding    serve the class to the enhancement hub (COM starts the program so)\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  auto is = [&](const char* name) {
    return mode.size() > 1 && strcasecmp(mode.c_str() + 1, name) == 0 && (mode[0] == '-' || mode[0] == '/');
  };
  if (is("Embedding")) return serve();
  if (is("RegServer") || is("UnregServer")) {
    const HRESULT hr =
        is("RegServer") ? zwin::com::register_class(registration()) : zwin::com::unregister_class(registration());
    if (FAILED(hr)) {
      std::fprintf(stderr, "Resolve: the registry could not be changed (0x%08X)\n", static_cast<unsigned>(hr));
      return 1;
    }
    return 0;
  }
  if (mode == "--help" || mode == "-h") {
    usage(stdout);
    return 0;
  }
  usage(stderr);
  return 2;
}
