#pragma once
// What the product's plug-in programs share as local COM servers: a class
// object that makes their one class, and the start of the program:
// "-Embedding" serves the class until its last object goes (the object
// posts the quit), "-RegServer" and "-UnregServer" write and remove its
// registration (and its type library's, from a file beside the program),
// "--help" prints the usage.

#include <strings.h>

#include <cstdio>
#include <string>

#include "win/codepage.h"
#include "win/com/activation.h"
#include "win/com/typeinfo.h"
#include "windows.h"

namespace osprey {

template <class Object>
class LocalFactory final : public IClassFactory {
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
    auto* object = new Object();
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// Serves the class until the thread's loop ends; 1 when it cannot be offered.
template <class Object>
int serve_class(const CLSID& clsid, const char* program) {
  if (FAILED(CoInitialize(nullptr))) return 1;
  LocalFactory<Object> factory;
  DWORD cookie = 0;
  if (FAILED(CoRegisterClassObject(clsid, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie))) {
    std::fprintf(stderr, "%s: the class could not be offered to its clients\n", program);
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

// Whether a command-line word is the switch `name` ("-" or "/", any case).
inline bool is_switch(const std::string& word, const char* name) {
  return word.size() > 1 && (word[0] == '-' || word[0] == '/') && strcasecmp(word.c_str() + 1, name) == 0;
}

// The file beside the program that holds its type library for LoadTypeLib
// (a program cannot be loaded as a library).
inline std::u16string types_path(const zwin::com::ClassRegistration& registration, const char* types_file) {
  const std::string& program = registration.server;
  return zwin::ansi_to_wide(program.substr(0, program.rfind('/') + 1) + types_file);
}

// Registers the type library from that file: the library's own types; the
// hub's interface, which it imports, stays the hub library's to register.
inline HRESULT register_types(const std::u16string& path) {
  ITypeLib* lib = nullptr;
  if (HRESULT hr = LoadTypeLib(path.c_str(), &lib); FAILED(hr)) return hr;
  const HRESULT hr = RegisterTypeLib(lib, path.c_str(), nullptr);
  lib->Release();
  return hr;
}

// Removes the library's registration, of the version the file holds.
inline void unregister_types(const std::u16string& path, const GUID& library) {
  WORD major = 1, minor = 0;
  ITypeLib* lib = nullptr;
  TLIBATTR* attr = nullptr;
  if (SUCCEEDED(LoadTypeLib(path.c_str(), &lib)) && SUCCEEDED(lib->GetLibAttr(&attr))) {
    major = attr->wMajorVerNum;
    minor = attr->wMinorVerNum;
    lib->ReleaseTLibAttr(attr);
  }
  if (lib != nullptr) lib->Release();
  UnRegisterTypeLib(library, major, minor, 0, SYS_WIN32);
}

// Writes or removes the class and, when the program has one, its type
// library (`types_file` beside the program, the id `registration.typelib`).
inline HRESULT change_registration(bool add, const zwin::com::ClassRegistration& registration,
                                   const char* types_file) {
  const bool has_types = types_file != nullptr && registration.typelib != nullptr;
  if (!add) {
    if (has_types) unregister_types(types_path(registration, types_file), *registration.typelib);
    return zwin::com::unregister_class(registration);
  }
  const HRESULT hr = zwin::com::register_class(registration);
  return FAILED(hr) || !has_types ? hr : register_types(types_path(registration, types_file));
}

// The program's start for the switches above; 2 with the usage on stderr
// for anything else.
template <class Object>
int local_server_main(const std::string& mode, const zwin::com::ClassRegistration& registration, const char* program,
                      const char* usage, const char* types_file = nullptr) {
  if (is_switch(mode, "Embedding")) return serve_class<Object>(registration.clsid, program);
  if (is_switch(mode, "RegServer") || is_switch(mode, "UnregServer")) {
    const HRESULT hr = change_registration(is_switch(mode, "RegServer"), registration, types_file);
    if (FAILED(hr)) {
      std::fprintf(stderr, "%s: the registry could not be changed (0x%08X)\n", program, static_cast<unsigned>(hr));
      return 1;
    }
    return 0;
  }
  if (mode == "--help" || mode == "-h") {
    std::fputs(usage, stdout);
    return 0;
  }
  std::fputs(usage, stderr);
  return 2;
}

}  // namespace osprey
