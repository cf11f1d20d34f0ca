// Translation of board statuses into ZERR codes with the scanning API's tables.

#include "status_tables.h"
#include "zrq/helpers.h"

ZERR WINAPI ZRQStatusXlate(DWORD status, DWORD deviceKey) {
  return zrq::translate_status({zrq::kStatusTable, zrq::kDeviceTable}, status, deviceKey);
}
