// The user's number separators and the conversion of decimal text to and
// from them.

#include <windows.h>

#include "zcl/files.h"
#include "zcl/units.h"

namespace {

// Longest text the checks accept; decimal texts are far shorter.
constexpr DWORD kMaxNumberText = 0x7FFFFFFF;

// Read once per process; a concurrent first use can only store the same value.
char separator(const char* key, char fallback, char* cache) {
  if (*cache == '\0') {
    char text[4] = {};
    DWORD n = GetProfileStringA("intl", key, "", text, sizeof text);
    *cache = n == 1 ? text[0] : fallback;
  }
  return *cache;
}

char decimal_separator() {
  static char cached = '\0';
  return separator("sDecimal", '.', &cached);
}

char thousands_separator() {
  static char cached = '\0';
  return separator("sThousand", ',', &cached);
}

}  // namespace

ZERR ZCLLocalizeNumberString(LPSTR text) {
  if (!ZCLIsValidDataPtr(text, kMaxNumberText, ZCL_PTR_STRING)) return ZERR_BAD_POINTER;
  const char decimal = decimal_separator();
  const char thousands = thousands_separator();
  for (char* c = text; *c != '\0'; ++c) {
    if (*c == '.') {
      *c = decimal;
    } else if (*c == ',') {
      *c = thousands;
    }
  }
  return ZERR_OK;
}

ZERR ZCLUnlocalizeNumberString(LPSTR text) {
  if (!ZCLIsValidDataPtr(text, kMaxNumberText, ZCL_PTR_STRING)) return ZERR_BAD_POINTER;
  const char decimal = decimal_separator();
  const char thousands = thousands_separator();
  for (char* c = text; *c != '\0'; ++c) {
    if (*c == decimal) {
      *c = '.';
    } else if (*c == thousands) {
      *c = ',';
    }
  }
  return ZERR_OK;
}
