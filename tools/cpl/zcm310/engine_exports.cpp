// The exports that read the engines from the driver's configuration
// strings and write the driver's configuration.

#include <cstdio>
#include <cstring>
#include <string>

#include "driver_service.h"
#include "zcm_app.h"
#include "zcm_exports.h"

namespace {

constexpr DWORD kNoConfig = 0x40001001;
constexpr int kMaxEngines = 4;

// The log flag of a configuration string: a fifth token that begins with
// "l" or "L".
DWORD log_flag(const char* text) {
  std::string copy(text);
  int token = 0;
  for (char* p = std::strtok(copy.data(), " \t"); p != nullptr; p = std::strtok(nullptr, " \t"))
    if (++token == 5) return (p[0] == 'l' || p[0] == 'L') ? 1 : 0;
  return 0;
}

}  // namespace

ZCMAPI ZERR WINAPI ZcmEnginesGetCount(DWORD* count) {
  if (count == nullptr) return ZERR_BAD_PARAM;
  DWORD found = 0;
  for (DWORD i = 0; i < kMaxEngines; ++i) {
    char name[160] = {};
    AcbGspDefinition record{};
    if (theApp.GetCFGRecord(i, name, &record) != 0) break;
    ++found;
  }
  *count = found;
  return ZERR_OK;
}

ZCMAPI ZERR WINAPI ZcmEnginesGetConfig(ZcmEngineRecord* records, DWORD* count) {
  if (records == nullptr || count == nullptr || *count == 0) return ZERR_BAD_PARAM;
  DWORD room = *count;
  *count = 0;
  for (DWORD i = 0; i < room; ++i) {
    char name[160] = {};
    DWORD status = theApp.GetCFGRecord(i, name, &records[i].cfg);
    if (status == kNoConfig) break;
    if (status != 0) {
      MessageBoxA(0, ZcmString(19).c_str(), nullptr, MB_OK | MB_ICONWARNING);
      return ZERR_READ;
    }
    std::memcpy(records[i].name, name, sizeof records[i].name - 1);  // at most 8 characters
    records[i].name[sizeof records[i].name - 1] = '\0';
    char text[132] = {};
    theApp.GetCfgString(i, text);
    text[sizeof text - 1] = '\0';
    records[i].log = log_flag(text);
    ++*count;
  }
  return ZERR_OK;
}

ZCMAPI ZERR WINAPI ZcmWriteConfiguration(const ZcmEngineRecord* records, DWORD count) {
  return zcm::InstallDriverService(records, count);
}
