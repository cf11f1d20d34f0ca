// INI profile access on the platform's profile functions.

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "zcl/profile.h"
#include "zcl/units.h"

// Wraps the Windows INI calls behind ZERR status codes, with integers stored as decimal text.
// Reads of a long go through ZCLGetProfileString and are parsed from its text. Writes and
// deletions end in ZCLSetProfileString, where a null value or key means removal.
ZERR WINAPI ZCLGetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size,
                                LPCSTR file) {
  DWORD read = GetPrivateProfileStringA(section, key, defaultText, buffer, size, file);
  if (read == 0) return ZERR_OK;
  const bool list = section == nullptr || key == nullptr;
  // Windows returns size - 1 for a cut value and size - 2 for a cut list, which ends in two NULs.
  // With size 128 that is 127 or 126.
  const DWORD cut = list ? (size >= 2 ? size - 2 : 0) : (size >= 1 ? size - 1 : 0);
  return read == cut ? ZERR_BUFFER_SMALL : ZERR_OK;
}

ZERR WINAPI ZCLGetProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, INT* out, LPCSTR file) {
  UINT value = GetPrivateProfileIntA(section, key, defaultValue, file);
  if (out != nullptr) *out = static_cast<INT>(value);
  return ZERR_OK;
}

ZERR WINAPI ZCLGetProfileLong(LPCSTR section, LPCSTR key, LONG defaultValue, LONG* out, LPCSTR file) {
  if (section == nullptr || key == nullptr || file == nullptr || out == nullptr) return ZERR_NULL;
  char defaultText[16];
  // The default travels as text, so a missing key takes the same parsing path as a stored one.
  std::snprintf(defaultText, sizeof defaultText, "%ld", static_cast<long>(defaultValue));
  char text[128];
  ZERR status = ZCLGetProfileString(section, key, defaultText, text, sizeof text, file);
  // On ZERR_BUFFER_SMALL the caller's *out keeps its old value.
  if (status == ZERR_OK) *out = ZCLatol(text);
  return status;
}

ZERR WINAPI ZCLSetProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  return WritePrivateProfileStringA(section, key, value, file) ? ZERR_OK : ZERR_WRITE;
}

ZERR WINAPI ZCLSetProfileLong(LPCSTR section, LPCSTR key, LONG value, LPCSTR file) {
  // A null key passed on would delete the whole section instead of writing.
  if (section == nullptr || key == nullptr || file == nullptr) return ZERR_NULL;
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  return ZCLSetProfileString(section, key, text, file);
}

ZERR WINAPI ZCLSetProfileInt(LPCSTR section, LPCSTR key, INT value, LPCSTR file) {
  return ZCLSetProfileLong(section, key, value, file);
}

ZERR WINAPI ZCLDeleteProfileEntry(LPCSTR file, LPCSTR section, LPCSTR key) {
  // A null key here removes the entire section.
  return ZCLSetProfileString(section, key, nullptr, file);
}

ZERR WINAPI ZCLDeleteProfileSection(LPCSTR file, LPCSTR section) {
  return ZCLSetProfileString(section, nullptr, nullptr, file);
}
