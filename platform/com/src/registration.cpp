// Class registrations and TreatAs links in HKEY_CLASSES_ROOT.

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

#include "registry_text.h"
#include "windows.h"

namespace zwin::com {
namespace {

// Keeps the registry entries that tie a class to its server, its ProgIDs and its TreatAs link, all
// below HKEY_CLASSES_ROOT. Registration writes the class key first and then the ProgID keys that
// point back to it; unregistration removes a ProgID only while it still names the same class. The
// TreatAs functions set, read and remove a link from one class to another under the same class
// key. The registry is the only state they share.
std::string class_key(REFCLSID clsid) { return "CLSID\\" + guid_text(clsid); }

// Makes sure the key exists without giving it a value; a key that is already there keeps what it
// holds.
bool empty_key(const std::string& key) {
  HKEY h = 0;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) != 0)
    return false;
  RegCloseKey(h);
  return true;
}

// An empty ProgID has nothing to write and counts as success. A non-empty `current` adds CurVer:
// for "Lib.Thing" with current "Lib.Thing.1", CurVer leads to the numbered name.
bool write_progid(const std::string& progid, const ClassRegistration& reg, const std::string& current) {
  if (progid.empty()) return true;
  bool ok = write_text(HKEY_CLASSES_ROOT, progid, nullptr, reg.description) &&
            write_text(HKEY_CLASSES_ROOT, progid + "\\CLSID", nullptr, guid_text(reg.clsid));
  if (ok && !current.empty()) ok = write_text(HKEY_CLASSES_ROOT, progid + "\\CurVer", nullptr, current);
  return ok;
}

// Removes a ProgID key when it names this class; false when that fails.
bool remove_progid(const std::string& progid, REFCLSID clsid) {
  // A backslash would make this a path to some deeper key, and the tree delete below must only hit
  // a ProgID's own key.
  if (progid.empty() || progid.find('\\') != std::string::npos) return true;
  const std::optional<std::string> named = read_text(HKEY_CLASSES_ROOT, progid + "\\CLSID");
  GUID g;
  // A ProgID that is missing, unreadable or taken over by another class is left alone, and that is
  // no failure.
  if (!named || !guid_from_text(*named, g) || g != clsid) return true;
  return delete_tree(HKEY_CLASSES_ROOT, progid) == ERROR_SUCCESS;
}

}  // namespace

HRESULT register_class(const ClassRegistration& reg) {
  const std::string key = class_key(reg.clsid);
  const std::string server_key = key + (reg.local_server ? "\\LocalServer32" : "\\InprocServer32");
  // The first failed write turns ok false, and the steps after it are skipped.
  bool ok = write_text(HKEY_CLASSES_ROOT, key, nullptr, reg.description) &&
            write_text(HKEY_CLASSES_ROOT, server_key, nullptr, reg.server);
  // The threading model is written only for in-process servers, as a named value beside the
  // server's path.
  if (ok && !reg.local_server && !reg.threading.empty())
    ok = write_text(HKEY_CLASSES_ROOT, server_key, "ThreadingModel", reg.threading);
  if (ok && !reg.progid.empty()) ok = write_text(HKEY_CLASSES_ROOT, key + "\\ProgID", nullptr, reg.progid);
  if (ok && !reg.independent_progid.empty())
    ok = write_text(HKEY_CLASSES_ROOT, key + "\\VersionIndependentProgID", nullptr, reg.independent_progid);
  if (ok && reg.programmable) ok = empty_key(key + "\\Programmable");
  if (ok && reg.typelib != nullptr) ok = write_text(HKEY_CLASSES_ROOT, key + "\\TypeLib", nullptr, guid_text(*reg.typelib));
  if (ok) ok = write_progid(reg.progid, reg, "");
  if (ok) ok = write_progid(reg.independent_progid, reg, reg.progid);
  return ok ? S_OK : SELFREG_E_CLASS;
}

// Every key is removed that is there, so that an unregistration cut short
// can be run again; one that cannot be removed fails it.
HRESULT unregister_class(const ClassRegistration& reg) {
  bool ok = remove_progid(reg.progid, reg.clsid);
  // The call stands left of && so that it runs even when the removal before it failed; the next
  // line does the same.
  ok = remove_progid(reg.independent_progid, reg.clsid) && ok;
  ok = delete_tree(HKEY_CLASSES_ROOT, class_key(reg.clsid)) == ERROR_SUCCESS && ok;
  return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT remove_treat_as(REFCLSID clsid) {
  const std::string key = class_key(clsid);
  // Once the link is gone, the class key goes too if nothing else is in it; a key that still holds
  // a registration stays.
  const bool removed = delete_tree(HKEY_CLASSES_ROOT, key + "\\TreatAs") == ERROR_SUCCESS &&
                       delete_if_empty(HKEY_CLASSES_ROOT, key) == ERROR_SUCCESS;
  return removed ? S_OK : REGDB_E_WRITEREGDB;
}

std::string module_path_of(const void* address) {
  Dl_info info{};
  // dladdr finds the loaded module that contains the address and returns 0 when there is none. If
  // realpath cannot resolve the name, the loader's own form is returned.
  if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  char resolved[PATH_MAX];
  return ::realpath(info.dli_fname, resolved) != nullptr ? std::string(resolved) : std::string(info.dli_fname);
}

}  // namespace zwin::com

using namespace zwin::com;

extern "C" {

HRESULT CoTreatAsClass(REFCLSID old_class, REFCLSID new_class) {
  const std::string key = class_key(old_class);
  if (!key_exists(HKEY_CLASSES_ROOT, key)) return REGDB_E_CLASSNOTREG;
  const std::string link = key + "\\TreatAs";
  // Linking a class to the null class or to itself means undoing the link, and a link that was not
  // there counts as undone.
  if (new_class == CLSID_NULL || new_class == old_class) {
    const LONG s = RegDeleteTreeA(HKEY_CLASSES_ROOT, link.c_str());
    return s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND ? S_OK : REGDB_E_WRITEREGDB;
  }
  return write_text(HKEY_CLASSES_ROOT, link, nullptr, guid_text(new_class)) ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT CoGetTreatAsClass(REFCLSID old_class, LPCLSID new_class) {
  if (new_class == nullptr) return E_INVALIDARG;
  *new_class = old_class;
  const std::optional<std::string> text = read_text(HKEY_CLASSES_ROOT, class_key(old_class) + "\\TreatAs");
  GUID target;
  // Without a readable link the caller gets the class it asked about and S_FALSE. Only one link is
  // followed, not a chain.
  if (!text || !guid_from_text(*text, target)) return S_FALSE;
  *new_class = target;
  return S_OK;
}

}  // extern "C"
