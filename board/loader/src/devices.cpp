// The scanner and printer families: device sections, their groups and logic
// files, and the open of the device's primitive.

#include "acb/device_interface.h"
#include "board_command.h"
#include "keyword_work.h"
#include "primitives.h"

namespace acbloader {

AcbStatus load_device(Loader&, Arguments&, const PrimitiveEntry&, WORD) { return ACB_STATUS_NO_SERVICE; }

AcbStatus unload_device(Loader& l, WORD base) {
  const DWORD board = current_board(l);
  if (AcbStatus status = BoardCommand(static_cast<WORD>(base + 1), 0).execute(board)) return status;
  return unload_object(board, base == kScannerBase ? kScannerObject : kPrinterObject);
}

}  // namespace acbloader
