#pragma once
// What the hub's plug-in programs share: each is a local COM server of one
// class. "-Embedding" serves the class until its last object goes,
// "-RegServer" and "-UnregServer" write and remove its registration,
// "--help" prints the usage; anything else prints it on standard error and
// gives 2.

#include <strings.h>

#include <cstdio>
#include <string>

#include "win/com/activation.h"
#include "windows.h"

namespace osprey {

struct PluginServer {
  const char* program;  // "Resolve"
  CLSID clsid;
  const char* progid;   // "AutoResolveControl.AutoResolveClass"
  // Makes a new object of the class with one reference.
  IUnknown* (*make)();
};

namespace local_server_detail {

inline const PluginServer*& current() {
  static const PluginServer* server = nullptr;
  return server;
}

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
    IUnknown* object = current()->make();
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

inline zwin::com::ClassRegistration registration(const PluginServer& s) {
  zwin::com::ClassRegistration r{s.clsid, s.progid, s.progid, "", {}};
  r.server = zwin::com::module_path_of(reinterpret_cast<const void*>(&current));
  r.local_server = true;
  return r;
}

inline int serve(const PluginServer& s) {
  if (FAILED(CoInitialize(nullptr))) return 1;
  Factory factory;
  DWORD cookie = 0;
  if (FAILED(CoRegisterClassObject(s.clsid, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie))) {
    std::fprintf(stderr, "%s: the class could not be offered to its clients\n", s.program);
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

inline void usage(const PluginServer& s, FILE* to) {
  std::fprintf(to,
               "usage: %s -RegServer | -UnregServer | -Embedding\n"
               "  -RegServer    register the class %s (this program as its local server)\n"
               "  -UnregServer  remove that registration\n"
               "  -Embedding    serve the class to the enhancement hub (COM starts the program so)\n",
               s.program, s.progid);
}

}  // namespace local_server_detail

// The plug-in program's main.
inline int run_plugin_server(const PluginServer& s, int argc, char** argv) {
  namespace d = local_server_detail;
  d::current() = &s;
  const std::string mode = argc > 1 ? argv[1] : "";
  auto is = [&](const char* name) {
    return mode.size() > 1 && strcasecmp(mode.c_str() + 1, name) == 0 && (mode[0] == '-' || mode[0] == '/');
  };
  if (is("Embedding")) return d::serve(s);
  if (is("RegServer") || is("UnregServer")) {
    const HRESULT hr = is("RegServer") ? zwin::com::register_class(d::registration(s))
                                       : zwin::com::unregister_class(d::registration(s));
    if (FAILED(hr)) {
      std::fprintf(stderr, "%s: the registry could not be changed (0x%08X)\n", s.program, static_cast<unsigned>(hr));
      return 1;
    }
    return 0;
  }
  if (mode == "--help" || mode == "-h") {
    d::usage(s, stdout);
    return 0;
  }
  d::usage(s, stderr);
  return 2;
}

}  // namespace osprey
