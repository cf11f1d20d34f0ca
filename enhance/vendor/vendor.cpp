/*
 * Reads branding strings from the registry, compares an edition code and changes a window's
 * topmost state. The code comparison relies on the reader keeping a stored NUL, so the two must
 * change together.
 */
#include "vendor.h"

#include <cstring>

#include "win/registry.h"
#include "win/ui/window.h"

namespace osprey {

std::string RegGetString(HKEY root, const char* sub_key, const char* value) {
  HKEY key = 0;
  if (RegOpenKeyExA(root, sub_key, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
  char buffer[256];
  DWORD size = sizeof buffer;
  DWORD type = 0;
  const LONG status = RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ || size > sizeof buffer) return {};
  // The explicit size keeps a stored NUL: "LORIS" with its terminator gives a string of 6.
  return std::string(buffer, size);
}

std::string vendor_value(const char* name) { return RegGetString(HKEY_LOCAL_MACHINE, kVendorKey, name); }

bool oem_code_matches(const std::string& code, const char* edition) {
  const std::size_t length = std::strlen(edition);
  return code.size() == length + 1 && code.compare(0, length, edition) == 0 && code[length] == '\0';
}

BOOL SetTopMost(HWND window, bool topmost) {
  // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE.
  return SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

}  // namespace osprey
