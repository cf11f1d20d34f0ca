// Type libraries: loading them from server libraries, and their keys under
// HKEY_CLASSES_ROOT\TypeLib and \Interface.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "registry_text.h"
#include "windows.h"

namespace zwin::com {
namespace {

using LibraryExport = const LibraryDescription* (*)();

// The automation marshaller's class, named by every interface it carries.
constexpr const char* kAutomationProxy = "{00020424-0000-0000-C000-000000000046}";

// Both numbers are written in hexadecimal without leading zeros: version 1.10 becomes "1.a". The
// longest result, "ffff.ffff", is nine characters and a terminator, so the buffer cannot overflow.
// Registering, looking up and removing a library build the key with this one function, which is
// why their keys agree.
std::string version_text(WORD major, WORD minor) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%x.%x", major, minor);
  return buffer;
}

std::string narrow(LPCOLESTR s) { return s == nullptr ? std::string() : zwin::wide_to_ansi(std::u16string_view(s)); }

// The names are gathered in full before the key is closed, so a caller may delete keys while it
// walks the result; deleting during the enumeration would shift the indexes. A key that cannot be
// opened gives an empty list, just like a key without subkeys.
std::vector<std::string> subkeys(const std::string& key) {
  std::vector<std::string> names;
  HKEY h = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return names;
  char name[256];
  for (DWORD i = 0;; ++i) {
    // The call overwrites size with the length of the name it returns, so the full buffer size has
    // to be set again in each round.
    DWORD size = sizeof name;
    if (RegEnumKeyExA(h, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name);
  }
  RegCloseKey(h);
  return names;
}

// Stops at the first failure and leaves the keys already written; the caller then reports the
// registration as failed.
bool register_interfaces(ITypeLib* lib, const std::string& lib_id, const std::string& version) {
  for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
    TYPEKIND kind;
    // A type whose kind cannot be read is skipped like an enum or a record, and does not fail the
    // registration.
    if (FAILED(lib->GetTypeInfoType(i, &kind)) || (kind != TKIND_INTERFACE && kind != TKIND_DISPATCH)) continue;
    ITypeInfo* info = nullptr;
    if (FAILED(lib->GetTypeInfo(i, &info))) return false;
    TYPEATTR* attr = nullptr;
    BSTR name = nullptr;
    // attr and name start as null so that the clean-up below works whichever of the two calls
    // fails.
    bool ok = SUCCEEDED(info->GetTypeAttr(&attr)) &&
              SUCCEEDED(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr));
    if (ok) {
      const std::string key = "Interface\\" + guid_text(attr->guid);
      // The library id and the Version value under TypeLib are the pair that unregister_interfaces
      // compares before it removes an interface.
      ok = write_text(HKEY_CLASSES_ROOT, key, nullptr, ansi_from_bstr(name)) &&
           write_text(HKEY_CLASSES_ROOT, key + "\\TypeLib", nullptr, lib_id) &&
           write_text(HKEY_CLASSES_ROOT, key + "\\TypeLib", "Version", version) &&
           write_text(HKEY_CLASSES_ROOT, key + "\\ProxyStubClsid32", nullptr, kAutomationProxy);
    }
    SysFreeString(name);
    if (attr != nullptr) info->ReleaseTypeAttr(attr);
    info->Release();
    if (!ok) return false;
  }
  return true;
}

// An interface goes only if both the library id and the version beside it match, so one that
// another version has since registered again is left alone. A failed deletion is remembered in the
// result, but the remaining interfaces are still tried.
bool unregister_interfaces(const std::string& lib_id, const std::string& version) {
  bool ok = true;
  for (const std::string& iid : subkeys("Interface")) {
    const std::string key = "Interface\\" + iid + "\\TypeLib";
    const std::optional<std::string> owner = read_text(HKEY_CLASSES_ROOT, key);
    const std::optional<std::string> owner_version = read_text(HKEY_CLASSES_ROOT, key, "Version");
    // A missing value is an empty optional and never equals a string. The deletion stands before
    // "&& ok" so that it still runs after an earlier one has failed.
    if (owner && owner == lib_id && owner_version == version)
      ok = delete_tree(HKEY_CLASSES_ROOT, "Interface\\" + iid) == ERROR_SUCCESS && ok;
  }
  return ok;
}

// The registered file of a library version, or of the newest compatible one.
std::optional<std::string> registered_file(const std::string& lib_id, WORD major, WORD minor) {
  const std::string base = "TypeLib\\" + lib_id + "\\";
  // An exact match wins even when a newer minor version is registered.
  if (auto exact = read_text(HKEY_CLASSES_ROOT, base + version_text(major, minor) + "\\0\\win32")) return exact;
  std::optional<std::string> best;
  unsigned best_minor = 0;
  for (const std::string& v : subkeys("TypeLib\\" + lib_id)) {
    unsigned maj = 0, min = 0;
    // Compatible means the same major version and at least the minor asked for. With 1.1, 1.3, 1.a
    // and 2.0 registered, a request for 1.2 gets 1.a. The parts are compared as numbers because
    // text order would put "1.10" before "1.9".
    if (std::sscanf(v.c_str(), "%x.%x", &maj, &min) != 2 || maj != major || min < minor) continue;
    if (best && min <= best_minor) continue;
    // A version without a file is passed over and does not raise best_minor, so a lower minor that
    // has a file can still be chosen.
    if (auto file = read_text(HKEY_CLASSES_ROOT, base + v + "\\0\\win32")) {
      best = file;
      best_minor = min;
    }
  }
  return best;
}

}  // namespace

// The interfaces go first and the version's key last but the library's
// (when no other version is left in it), so that a run cut short leaves the
// key that tells the next run what to remove.
HRESULT unregister_type_library(REFGUID guid, WORD major, WORD minor) {
  const std::string lib_id = guid_text(guid);
  const std::string lib_key = "TypeLib\\" + lib_id;
  bool ok = unregister_interfaces(lib_id, version_text(major, minor));
  // Here ok comes first, so a failed step skips those after it.
  ok = ok && delete_tree(HKEY_CLASSES_ROOT, lib_key + "\\" + version_text(major, minor)) == ERROR_SUCCESS;
  ok = ok && delete_if_empty(HKEY_CLASSES_ROOT, lib_key) == ERROR_SUCCESS;
  return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

}  // namespace zwin::com

using namespace zwin::com;

extern "C" {

// The file is loaded as a library and its export called for a description, from which the ITypeLib
// is made. Once the arguments have passed, *lib is null on each failure.
HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** lib) {
  if (file == nullptr || lib == nullptr) return E_INVALIDARG;
  *lib = nullptr;
  // The library stays loaded: its tables are the type library.
  const HMODULE module = LoadLibraryA(narrow(file).c_str());
  if (module == 0) return TYPE_E_LIBNOTREGISTERED;
  auto get = reinterpret_cast<LibraryExport>(reinterpret_cast<void*>(GetProcAddress(module, kTypeLibraryExport)));
  const LibraryDescription* description = get != nullptr ? get() : nullptr;
  if (description == nullptr) {
    // Without a description nothing will refer to the module's tables, so the load is undone.
    FreeLibrary(module);
    return TYPE_E_LIBNOTREGISTERED;
  }
  *lib = type_library(*description);
  return *lib == nullptr ? E_OUTOFMEMORY : S_OK;
}

// The locale is ignored. The library returned may have a higher minor version than the one asked
// for, as registered_file chooses.
HRESULT LoadRegTypeLib(REFGUID guid, WORD major, WORD minor, LCID, ITypeLib** lib) {
  if (lib == nullptr) return E_INVALIDARG;
  *lib = nullptr;
  const std::optional<std::string> file = registered_file(guid_text(guid), major, minor);
  if (!file) return TYPE_E_LIBNOTREGISTERED;
  // The converted string is a temporary that lives until the call returns, so its pointer holds
  // for the whole load.
  return LoadTypeLib(zwin::ansi_to_wide(*file).c_str(), lib);
}

HRESULT RegisterTypeLib(ITypeLib* lib, LPCOLESTR full_path, LPCOLESTR help_dir) {
  if (lib == nullptr || full_path == nullptr) return E_INVALIDARG;
  TLIBATTR* attr = nullptr;
  if (FAILED(lib->GetLibAttr(&attr))) return TYPE_E_REGISTRYACCESS;
  BSTR name = nullptr, help = nullptr;
  // Index -1 asks for the texts of the library itself, not of one of its types.
  lib->GetDocumentation(-1, &name, &help, nullptr, nullptr);
  const std::string lib_id = guid_text(attr->guid);
  const std::string version = version_text(attr->wMajorVerNum, attr->wMinorVerNum);
  const std::string key = "TypeLib\\" + lib_id + "\\" + version;
  const std::string path = narrow(full_path);
  // The directory keeps its last separator: "/srv/a.dll" gives "/srv/". For a name without one,
  // find_last_of returns npos, adding 1 wraps to 0, and the directory is empty.
  std::string dir = help_dir != nullptr ? narrow(help_dir) : path.substr(0, path.find_last_of("/\\") + 1);
  // The steps stop at the first failure and nothing written before it is taken back. The library's
  // own keys come before those of its interfaces.
  bool ok = write_text(HKEY_CLASSES_ROOT, key, nullptr, ansi_from_bstr(help != nullptr ? help : name)) &&
            write_text(HKEY_CLASSES_ROOT, key + "\\0\\win32", nullptr, path) &&
            write_text(HKEY_CLASSES_ROOT, key + "\\FLAGS", nullptr, "0") &&
            write_text(HKEY_CLASSES_ROOT, key + "\\HELPDIR", nullptr, dir) && register_interfaces(lib, lib_id, version);
  SysFreeString(name);
  SysFreeString(help);
  lib->ReleaseTLibAttr(attr);
  return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT UnRegisterTypeLib(REFGUID guid, WORD major, WORD minor, LCID, SYSKIND) {
  const std::string lib_id = guid_text(guid);
  const std::string version = version_text(major, minor);
  const std::string key = "TypeLib\\" + lib_id + "\\" + version;
  // A version not registered is an error, as ever; what a removal cut short
  // left of it goes all the same.
  const bool registered = key_exists(HKEY_CLASSES_ROOT, key);
  // The key was looked up before this call because a successful removal deletes it. A removal that
  // succeeds for a version without a key is turned into TYPE_E_REGISTRYACCESS, while a failure is
  // passed on as it is.
  const HRESULT hr = unregister_type_library(guid, major, minor);
  return FAILED(hr) || registered ? hr : TYPE_E_REGISTRYACCESS;
}

}  // extern "C"
