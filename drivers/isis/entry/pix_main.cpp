// PixMain, the one export of the driver.

#include "entry_point.h"
#include "win/export.h"

ZEXPORT LONG WINAPI PixMain(DWORD_PTR instance, DWORD message, DWORD_PTR value, DWORD_PTR pointer) {
  return zvrscan::pix_entry(instance, message, value, pointer);
}
