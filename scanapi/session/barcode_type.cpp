// The barcode types that cannot be read together.

#include "services/statuses.h"
#include "zrq/settings.h"

ZRQAPI ZERR WINAPI ZRQCheckBarcodeType(DWORD types) {
  const auto both = [types](DWORD a, DWORD b) { return (types & a) != 0 && (types & b) != 0; };
  const bool alone = (types & 0x100) == 0 || types == 0x100;
  if (both(0x8, 0x10) || both(0x10, 0x20) || both(0x2, 0x200) || !alone) return kZrqBadBarcodeTypes;
  return ZERR_OK;
}
