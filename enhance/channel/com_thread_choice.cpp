// Which path a host program's calls into the hub take.

#include <strings.h>

#include <string>

#include "hub_proxy.h"

namespace {

// Decides from the registry whether the running program's hub calls go through the COM thread. A
// machine-wide value of 0 or 1 settles it for every program; any other value leaves it to a list
// searched by the executable's file name. Each proxy asks once and keeps the answer.
constexpr const char* kComThreadKey = "Software\\Zivra\\Osprey\\1.0\\ComThread";
constexpr const char* kAppNamesKey = "Software\\Zivra\\Osprey\\1.0\\ComThread\\AppNames";
constexpr DWORD kNameBytes = 80;

// The program's value under "AppNames": the worker only for the DWORD 1.
bool listed_for_worker(const char* program) {
  HKEY names = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAppNamesKey, 0, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, &names) !=
      ERROR_SUCCESS)
    return false;
  bool worker = false;
  for (DWORD i = 0;; ++i) {
    char name[kNameBytes] = "";
    DWORD name_size = sizeof name;
    DWORD type = 0, data = 0, data_size = sizeof data;
    const LONG r = RegEnumValueA(names, i, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(&data), &data_size);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA) continue;
    if (name[0] == '\0' || ::strcasecmp(name, program) != 0) continue;
    // The first matching name ends the search whatever it holds: a string, data too long for a
    // DWORD or the number 2 all answer false.
    worker = r == ERROR_SUCCESS && type == REG_DWORD && data_size == sizeof data && data == 1;
    break;
  }
  RegCloseKey(names);
  return worker;
}

// The file name of the running program, after its last "\" (or ":").
std::string program_name() {
  char path[MAX_PATH] = "";
  const DWORD n = GetModuleFileNameA(0, path, sizeof path);
  // A result that fills the buffer means the path was cut, so its tail is not the file name; the
  // empty name then skips the list.
  if (n == 0 || n >= sizeof path) return {};
  std::string name(path, n);
  size_t cut = name.find_last_of("\\/");
  if (cut == std::string::npos) cut = name.rfind(':');
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace

bool osprey_use_com_thread(const char* program) {
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kComThreadKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
  DWORD value = 2, type = 0, size = sizeof value;
  // A failed query, or a value of another type, may have overwritten the 2, so it is put back to
  // send the decision to the list.
  if (RegQueryValueExA(key, "UseComThread", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    value = 2;
  RegCloseKey(key);
  if (value == 0 || value == 1) return value == 1;
  return program != nullptr && program[0] != '\0' && listed_for_worker(program);
}

bool OspreyHubProxy::UsesComThread() {
  if (!decided_) {
    useComThread_ = osprey_use_com_thread(program_name().c_str());
    decided_ = TRUE;
  }
  return useComThread_ != FALSE;
}
