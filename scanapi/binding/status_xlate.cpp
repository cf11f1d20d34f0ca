// Translation of board statuses into ZERR codes.

#include "status_tables.h"
#include "zrq/helpers.h"

namespace {

// The binding statuses: their low word is a text id of the common library.
constexpr DWORD kBindingWord = 0xBABA;

// Statuses that carry a device-specific reason in the caller's key.
constexpr DWORD kScannerReason1 = 0x30031003;
constexpr DWORD kScannerReason2 = 0x3003101A;
constexpr DWORD kPrinterReason = 0x30041005;

bool carries_reason(DWORD status) {
  return status == kScannerReason1 || status == kScannerReason2 || status == kPrinterReason;
}

}  // namespace

ZERR WINAPI ZRQStatusXlate(DWORD status, DWORD deviceKey) {
  if (status == 0) return ZERR_OK;
  if ((status >> 16) == kBindingWord) return static_cast<ZERR>(status & 0xFFFF);
  if (carries_reason(status)) {
    const auto key = static_cast<WORD>(deviceKey & 0xFFFF);
    for (const zrq::DeviceRecord& record : zrq::kDeviceTable) {
      if (record.key == key) return record.code;
    }
    ZRQLogErr("Unable to translate ACB specific status", key);
  }
  for (const zrq::StatusRecord& record : zrq::kStatusTable) {
    if (record.status == status) return record.code;
  }
  ZRQLogErr("ACB Error (not converted to ZERR): ", static_cast<ZERR>(status));
  return static_cast<ZERR>(status);
}
