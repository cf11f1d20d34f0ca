// String values of the class registrations.

#include "registry_text.h"

#include <vector>

namespace zwin::com {

// Wraps the registry calls for string values and keys so that callers deal in std::string and
// simple results. Functions that open a key close it again before returning, so no handle outlives
// a call. A read asks for type and size first and then fetches the data, and gives nullopt for a
// missing key or a value that is not a string. The deleting functions treat a key that is already
// gone as success, which lets a removal be repeated.
std::optional<std::string> read_text(HKEY root, const std::string& key, const char* name) {
  HKEY h = 0;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, size = 0;
  std::optional<std::string> out;
  if (RegQueryValueExA(h, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::string data(size, '\0');
    if (RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) == ERROR_SUCCESS) {
      // The second query sets the size again, so the buffer is cut to what really arrived. A
      // stored "abc" arrives as 4 bytes and ends as 3.
      data.resize(size);
      while (!data.empty() && data.back() == '\0') data.pop_back();
      out = data;
    }
  }
  RegCloseKey(h);
  return out;
}

bool write_text(HKEY root, const std::string& key, const char* name, const std::string& value) {
  HKEY h = 0;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS)
    return false;
  // The stored size counts the closing NUL, so "abc" is written as 4 bytes. A null name sets the
  // key's default value.
  const bool ok = RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(h);
  return ok;
}

bool key_exists(HKEY root, const std::string& key) {
  HKEY h = 0;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

LONG delete_if_empty(HKEY root, const std::string& key) {
  HKEY h = 0;
  const LONG opened = RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h);
  if (opened != ERROR_SUCCESS) return opened == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : opened;
  char name[256];
  DWORD size = sizeof name;
  // Only ERROR_NO_MORE_ITEMS proves there is nothing; any other result, such as a name too long
  // for the buffer, counts as content and keeps the key.
  const bool has_key = RegEnumKeyExA(h, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_NO_MORE_ITEMS;
  // The call before may have changed size, so it is set back to the full buffer.
  size = sizeof name;
  const bool has_value = RegEnumValueA(h, 0, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_NO_MORE_ITEMS;
  RegCloseKey(h);
  if (has_key || has_value) return ERROR_SUCCESS;
  const LONG s = RegDeleteKeyA(root, key.c_str());
  return s == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : s;
}

LONG delete_tree(HKEY root, const std::string& key) {
  const LONG s = RegDeleteTreeA(root, key.c_str());
  return s == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : s;
}

}  // namespace zwin::com
