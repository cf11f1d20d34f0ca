// The user's number format from the user's international settings.

#include <cstring>
#include <string>

#include "win/error.h"
#include "win/locale.h"
#include "win/registry.h"

namespace {

// A string value of the user's international settings; `fallback` when the
// key or value is missing, empty or not a string.
std::string international(const char* name, const char* fallback) {
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\International", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return fallback;
  }
  char buffer[16] = {};
  DWORD size = sizeof buffer - 1, type = 0;
  const LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return fallback;
  std::string value(buffer, strnlen(buffer, size));
  return value.empty() ? std::string(fallback) : value;
}

}  // namespace

extern "C" {

LCID GetUserDefaultLCID(void) { return LOCALE_USER_DEFAULT; }

int GetLocaleInfoA(LCID, LCTYPE type, LPSTR buffer, int size) {
  std::string text;
  switch (type) {
    case LOCALE_SDECIMAL: text = international("sDecimal", "."); break;
    case LOCALE_STHOUSAND: text = international("sThousand", ","); break;
    default: SetLastError(ERROR_INVALID_FLAGS); return 0;
  }
  const int needed = static_cast<int>(text.size()) + 1;
  if (size == 0) return needed;
  if (size < 0 || buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.c_str(), static_cast<size_t>(needed));
  return needed;
}

}  // extern "C"
