#pragma once
// What an in-process server of one class shares with the others: a static
// class object for the class, and the registration of the class with the
// type library its own file carries.

#include <atomic>
#include <new>

#include "windows.h"

namespace zwin::com {

// The class object of `Object` (made with `new`, one reference). Its own
// references and LockServer count in `locks`, for DllCanUnloadNow.
template <class Object>
class StaticFactory final : public IClassFactory {
 public:
  explicit StaticFactory(std::atomic<long>& locks) : locks_(locks) {}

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
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++locks_); }
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--locks_); }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* object = new (std::nothrow) Object;
    if (object == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    locks_ += lock ? 1 : -1;
    return S_OK;
  }

 private:
  std::atomic<long>& locks_;
};

// DllRegisterServer's work: the class, then the type library of the
// server file the registration names; SELFREG_E_TYPELIB when that fails.
inline HRESULT register_server_with_types(const ClassRegistration& reg) {
  if (HRESULT hr = register_class(reg); FAILED(hr)) return hr;
  const std::u16string path = zwin::ansi_to_wide(reg.server);
  ITypeLib* lib = nullptr;
  if (FAILED(LoadTypeLib(path.c_str(), &lib))) return SELFREG_E_TYPELIB;
  const HRESULT hr = RegisterTypeLib(lib, path.c_str(), nullptr);
  lib->Release();
  return FAILED(hr) ? SELFREG_E_TYPELIB : S_OK;
}

// DllUnregisterServer's work: the class and the type library `library`
// (version 1.0), whatever of them is still there; SELFREG_E_CLASS or
// SELFREG_E_TYPELIB when a key cannot be removed.
inline HRESULT unregister_server_with_types(const ClassRegistration& reg, REFGUID library) {
  const HRESULT classes = unregister_class(reg);
  const HRESULT types = unregister_type_library(library, 1, 0);
  if (FAILED(classes)) return classes;
  return FAILED(types) ? SELFREG_E_TYPELIB : S_OK;
}

}  // namespace zwin::com
