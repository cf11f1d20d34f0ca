// Registration of a control library: type library, classes and the
// treat-as link from the control's older class id.

#include "zctl/registration.h"

#include <string>

#include "zctl/ocx_base.h"

namespace {

constexpr ZERR kBadHandle = -16;
constexpr ZERR kNullPointer = -108;
constexpr ZERR kWriteFailed = -13;
constexpr int kAnsiClassIdSize = 256;

void report(int line) { CZivraOcx::ReportUnhandled(zctl::kBaseSource, line); }

std::u16string own_path() {
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(CZivraOcx::LibraryInstance(), path, sizeof path - 1);
  if (n == 0 || n >= sizeof path - 1) return {};
  return zwin::ansi_to_wide(path);
}

// The library's own type library, loaded from its file.
ITypeLib* own_type_library() {
  const std::u16string path = own_path();
  ITypeLib* lib = nullptr;
  if (path.empty() || FAILED(LoadTypeLib(path.c_str(), &lib))) return nullptr;
  return lib;
}

HRESULT register_type_library() {
  ITypeLib* lib = own_type_library();
  if (lib == nullptr) return SELFREG_E_TYPELIB;
  const HRESULT hr = RegisterTypeLib(lib, own_path().c_str(), nullptr);
  lib->Release();
  return SUCCEEDED(hr) ? S_OK : SELFREG_E_TYPELIB;
}

// Removes the version the library registers (its type library's own),
// whatever of it is still there.
HRESULT unregister_type_library(REFGUID typelib) {
  ITypeLib* lib = own_type_library();
  if (lib == nullptr) return SELFREG_E_TYPELIB;
  TLIBATTR* attr = nullptr;
  HRESULT hr = lib->GetLibAttr(&attr);
  if (SUCCEEDED(hr)) {
    hr = zwin::com::unregister_type_library(typelib, attr->wMajorVerNum, attr->wMinorVerNum);
    lib->ReleaseTLibAttr(attr);
  }
  lib->Release();
  return SUCCEEDED(hr) ? S_OK : SELFREG_E_TYPELIB;
}

// The class has no key yet: make "CLSID\{from}" and link again.
BOOL treat_as_new_key(REFCLSID from, REFCLSID to) {
  LPOLESTR wide = nullptr;
  if (FAILED(StringFromCLSID(from, &wide)) || wide == nullptr) {
    report(3071);
    return FALSE;
  }
  char text[kAnsiClassIdSize] = {};
  const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  CoTaskMemFree(wide);
  if (n <= 0) {
    report(3083);
    return FALSE;
  }
  ZivraOcxCreateClassKey(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + text).c_str(), text);
  if (CoTreatAsClass(from, to) == S_OK) return TRUE;
  report(3115);
  return FALSE;
}

}  // namespace

void ZivraOcxCreateClassKey(HKEY root, LPCSTR path, LPCSTR text) {
  if (root == 0) CZivraOcx::ThrowErrorId(CZivraOcx::MapZerrStatus(kBadHandle));
  if (path == nullptr || text == nullptr) CZivraOcx::ThrowErrorId(CZivraOcx::MapZerrStatus(kNullPointer));
  HKEY key = 0;
  DWORD disposition = 0;
  if (RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS) {
    CZivraOcx::ThrowErrorId(CZivraOcx::MapZerrStatus(kWriteFailed));
  }
  RegCloseKey(key);
}

BOOL ZivraOcxTreatAs(REFCLSID from, REFCLSID to) {
  try {
    const bool removing = IsEqualGUID(from, to) != 0;
    const HRESULT hr = CoTreatAsClass(from, removing ? CLSID_NULL : to);
    if (hr == S_OK) return TRUE;
    if (hr == REGDB_E_CLASSNOTREG) return treat_as_new_key(from, to);
    if (hr == REGDB_E_WRITEREGDB) return TRUE;
    if (removing) return TRUE;  // an alias that cannot be removed is no failure
    report(3147);
    return FALSE;
  } catch (...) {
    report(3105);
    return FALSE;
  }
}

HRESULT ZivraOcxRegisterServer(REFGUID, REFCLSID older, REFCLSID current) {
  if (register_type_library() != S_OK) return SELFREG_E_TYPELIB;
  if (!COleObjectFactory::UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
  if (!ZivraOcxTreatAs(older, current)) return SELFREG_E_TYPELIB;
  if (!ZivraOcxTreatAs(current, current)) return SELFREG_E_TYPELIB;
  return S_OK;
}

// Each step removes what is there and passes over what is gone, so that an
// unregistration cut short can be run again; every step is tried, and one
// that cannot write the registry fails the whole.
HRESULT ZivraOcxUnregisterServer(REFGUID typelib, REFCLSID older, REFCLSID) {
  const bool unlinked = SUCCEEDED(zwin::com::remove_treat_as(older));
  const HRESULT types = unregister_type_library(typelib);
  const bool classes = COleObjectFactory::UpdateRegistryAll(FALSE);
  if (!unlinked || !classes) return SELFREG_E_CLASS;
  return types;
}
