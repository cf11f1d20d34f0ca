// The services' records and states in the registry.

#include "service_store.h"

#include <cstring>

#include "win/registry.h"

namespace zwin::services {
namespace {

// Keeps a service's record as a key under one registry root and its run state as a key of the same
// name under another, both below HKEY_LOCAL_MACHINE. Nothing is cached here: a read opens the key,
// copies the values out and closes it again. write_record stores the record first and then resets
// the state through write_state. Deletion has two forms: mark_for_delete leaves a flag in the
// record, while remove_service drops both keys.
constexpr char kServices[] = "System\\CurrentControlSet\\Services";
constexpr char kStates[] = "System\\CurrentControlSet\\Control\\ServiceState";

std::string key_of(const char* root, const std::string& name) { return std::string(root) + "\\" + name; }

// Leaves *out untouched when the value is missing, has another type or another size, so the
// caller's default stands. read_record and read_state rely on this where they ignore the result.
bool read_dword(HKEY key, const char* value, DWORD* out) {
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof data;
  if (RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof data)
    return false;
  *out = data;
  return true;
}

std::string read_text(HKEY key, const char* value) {
  char text[1024] = {};
  DWORD type = 0;
  // One byte is held back so that the zeroed buffer still ends in a null when the stored data has
  // none. strnlen then drops the terminator that the stored size normally counts.
  DWORD size = sizeof text - 1;
  if (RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return {};
  return std::string(text, strnlen(text, size));
}

LONG set_dword(HKEY key, const char* value, DWORD data) {
  return RegSetValueExA(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

LONG set_text(HKEY key, const char* value, DWORD type, const std::string& text) {
  // The size counts the terminating null, as registry strings expect: "abc" is stored as 4 bytes.
  return RegSetValueExA(key, value, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1));
}

// The key, made when missing; 0 on failure (the error in *error).
HKEY create_key(const std::string& path, DWORD* error) {
  HKEY key = 0;
  LONG status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, &key, nullptr);
  *error = static_cast<DWORD>(status);
  return status == ERROR_SUCCESS ? key : 0;
}

}  // namespace

bool valid_name(const char* name) {
  if (name == nullptr || *name == '\0' || std::strlen(name) > 256) return false;
  // A separator would make key_of's path reach a deeper key instead of a direct child of the root.
  return std::strpbrk(name, "\\/") == nullptr;
}

bool read_record(const std::string& name, Record* record) {
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_of(kServices, name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  // Filled aside and copied out only once Type was found, so *record keeps its old content on a
  // false return.
  Record r;
  bool exists = read_dword(key, "Type", &r.type);
  read_dword(key, "Start", &r.start);
  r.image = read_text(key, "ImagePath");
  DWORD flag = 0;
  // A missing flag and a stored 0 both mean not marked.
  r.marked_for_delete = read_dword(key, "DeleteFlag", &flag) && flag != 0;
  RegCloseKey(key);
  if (exists) *record = r;
  return exists;
}

DWORD write_record(const std::string& name, const std::string& display_name, DWORD type, DWORD start,
                   DWORD error_control, const std::string& image) {
  DWORD error = 0;
  HKEY key = create_key(key_of(kServices, name), &error);
  if (key == 0) return error;
  // The first failing write stops the ones after it and its error is what the caller gets.
  LONG status = set_dword(key, "Type", type);
  if (status == ERROR_SUCCESS) status = set_dword(key, "Start", start);
  if (status == ERROR_SUCCESS) status = set_dword(key, "ErrorControl", error_control);
  if (status == ERROR_SUCCESS) status = set_text(key, "ImagePath", REG_EXPAND_SZ, image);
  if (status == ERROR_SUCCESS) status = set_text(key, "DisplayName", REG_SZ, display_name);
  // A key that mark_for_delete touched still carries the flag; without this the rewritten service
  // would read as marked. The result is ignored, as the value is normally absent.
  RegDeleteValueA(key, "DeleteFlag");
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return static_cast<DWORD>(status);
  // The record starts out stopped and accepting no controls, whatever state an earlier service of
  // this name left behind.
  return write_state(name, State{});
}

// Makes the key when it is missing. Such a key holds the flag but no Type, so read_record still
// reports no service.
DWORD mark_for_delete(const std::string& name) {
  DWORD error = 0;
  HKEY key = create_key(key_of(kServices, name), &error);
  if (key == 0) return error;
  LONG status = set_dword(key, "DeleteFlag", 1);
  RegCloseKey(key);
  return static_cast<DWORD>(status);
}

void remove_service(const std::string& name) {
  HKEY root = 0;
  // The two removals are independent: when one root cannot be opened the other is still tried, and
  // no error is reported.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServices, 0, KEY_ALL_ACCESS, &root) == ERROR_SUCCESS) {
    RegDeleteTreeA(root, name.c_str());
    RegCloseKey(root);
  }
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kStates, 0, KEY_ALL_ACCESS, &root) == ERROR_SUCCESS) {
    RegDeleteTreeA(root, name.c_str());
    RegCloseKey(root);
  }
}

// A missing state key, or a missing value in it, reads as the default: stopped, with no controls
// accepted.
State read_state(const std::string& name) {
  State state;
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_of(kStates, name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return state;
  read_dword(key, "CurrentState", &state.current);
  read_dword(key, "ControlsAccepted", &state.accepted);
  RegCloseKey(key);
  return state;
}

DWORD write_state(const std::string& name, const State& state) {
  DWORD error = 0;
  HKEY key = create_key(key_of(kStates, name), &error);
  if (key == 0) return error;
  LONG status = set_dword(key, "CurrentState", state.current);
  if (status == ERROR_SUCCESS) status = set_dword(key, "ControlsAccepted", state.accepted);
  RegCloseKey(key);
  return static_cast<DWORD>(status);
}

}  // namespace zwin::services
