// OspreyViewer: the hub's viewer plug-in as a local COM server. The program
// does nothing of its own: "-Embedding" serves the class until its last
// object goes, "-RegServer" and "-UnregServer" write and remove its
// registration and its type library's (OspreyViewerTypes.dll beside it).

#include <strings.h>

#include <cstdio>
#include <string>

#include "viewer_plugin.h"
#include "win/codepage.h"
#include "win/com/activation.h"
#include "windows.h"

namespace {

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
    auto* viewer = new osprey::ClsOspreyViewer();
    const HRESULT hr = viewer->QueryInterface(iid, out);
    viewer->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

zwin::com::ClassRegistration registration() {
  zwin::com::ClassRegistration r{osprey::CLSID_clsOspreyViewer, "OspreyViewer.clsOspreyViewer", kOspreyViewerProgId,
                                 "", {}};
  r.server = zwin::com::module_path_of(reinterpret_cast<const void*>(&registration));
  r.local_server = true;
  r.typelib = &osprey::LIBID_OspreyViewer;
  return r;
}

// The class, then its type library from the file beside the program.
HRESULT register_server() {
  if (HRESULT hr = zwin::com::register_class(registration()); FAILED(hr)) return hr;
  std::string path = registration().server;
  path = path.substr(0, path.rfind('/') + 1) + osprey::kViewerTypesFile;
  const std::u16string wide = zwin::ansi_to_wide(path);
  ITypeLib* lib = nullptr;
  if (HRESULT hr = LoadTypeLib(wide.c_str(), &lib); FAILED(hr)) return hr;
  const HRESULT hr = RegisterTypeLib(lib, wide.c_str(), nullptr);
  lib->Release();
  return hr;
}

HRESULT unregister_server() {
  UnRegisterTypeLib(osprey::LIBID_OspreyViewer, 1, 0, 0, SYS_WIN32);
  return zwin::com::unregister_class(registration());
}

int serve() {
  if (FAILED(CoInitialize(nullptr))) return 1;
  Factory factory;
  DWORD cookie = 0;
  if (FAILED(CoRegisterClassObject(osprey::CLSID_clsOspreyViewer, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                   &cookie))) {
    std::fprintf(stderr, "OspreyViewer: the class could not be offered to its clients\n");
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
               "usage: OspreyViewer -RegServer | -UnregServer | -Embedding\n"
               "  -RegServer    register the class OspreyViewer.clsOspreyViewer (this program as its local server)\n"
               "  -UnregServer  remove that registration\n"
               "  -Embedding    serve the class to the enhancement hub (COM starts the program so)\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  auto is = [&](const char* name) { return mode.size() > 1 && strcasecmp(mode.c_str() + 1, name) == 0 && (mode[0] == '-' || mode[0] == '/'); };
  if (is("Embedding")) return serve();
  if (is("RegServer") || is("UnregServer")) {
    const HRESULT hr = is("RegServer") ? register_server() : unregister_server();
    if (FAILED(hr)) {
      std::fprintf(stderr, "OspreyViewer: the registry could not be changed (0x%08X)\n", static_cast<unsigned>(hr));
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
