// Result codes and the diagnostic values of the registry.

#include "results.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "win/registry.h"

namespace zvrscan {

const char kDriverKey[] = "Software\\Zivra\\Osprey\\1.0\\ZvrScan.Pxw";

namespace {

std::string g_lastZerr;
std::string g_lastResult;

constexpr ZERR kOutOfPaper = -37;
constexpr ZERR kCancelled = -52;
constexpr SHORT kGeneralFailure = ZERR_GENERAL - 1000;
constexpr REGSAM kKeyAccess = 0x2000F;

// Writes the value unless this process last wrote the same text there: a
// page's many equal byte counts cost one write.
void write_value(const char* name, const char* text, std::string& last) {
  if (last == text) return;
  HKEY key = 0;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDriverKey, 0, nullptr, 0, kKeyAccess, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  if (RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                     static_cast<DWORD>(std::strlen(text) + 1)) == ERROR_SUCCESS) {
    last = text;
  }
  RegCloseKey(key);
}

}  // namespace

SHORT isis_code(ZERR status) {
  if (status == ZERR_OK) return 0;
  char text[32];
  std::snprintf(text, sizeof text, "%d (0x%x)", static_cast<int>(status), static_cast<unsigned>(status));
  write_value("Last ZERR", text, g_lastZerr);
  if (status == kOutOfPaper) return -4401;
  if (status == kCancelled) return -4526;
  // A status whose code does not fit 16 bits would wrap (-32499 to 32037, a
  // success to the host): it goes as the general failure's code instead,
  // and "Last ZERR" above keeps the status itself.
  const int64_t code = static_cast<int64_t>(status) - 1000;
  if (code < INT16_MIN || code > INT16_MAX) return kGeneralFailure;
  return static_cast<SHORT>(code);
}

LONG encode_result(SHORT code, WORD errorNumber) {
  if (code >= 0) return code;
  return static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(code)) << 16 | errorNumber);
}

void record_result(LONG result) {
  char text[64];
  const auto bits = static_cast<DWORD>(result);
  std::snprintf(text, sizeof text, "%d (0x%x) [%d,%d]", static_cast<int>(result), static_cast<unsigned>(bits),
                static_cast<int>(static_cast<SHORT>(bits >> 16)), static_cast<int>(bits & 0xFFFF));
  write_value("Last RA61Error", text, g_lastResult);
}

}  // namespace zvrscan

namespace zvrscan {
void forget_recorded_values() {
  g_lastZerr.clear();
  g_lastResult.clear();
}
}  // namespace zvrscan
