// The pass-through's state and its search for the target, through the
// shared board SCSI routines.

#include "pass_through.h"

namespace trnaspi {

PassThrough& pass_through() {
  static PassThrough state;
  return state;
}

LONG find_target(DWORD board) {
  uint8_t id = 0;
  const LONG status = find_target(board, kPassThroughParameterBytes, &id);
  if (status != 0) return status;
  pass_through().target = id;
  pass_through().scan_due = false;
  return 0;
}

}  // namespace trnaspi
