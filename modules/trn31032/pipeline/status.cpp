// Board status translation with the module's tables.

#include "pipeline/status.h"

#include "binding/acb_binding.h"
#include "pipeline/status_tables.h"

namespace trn {

// Binds the shared translation and logging routines to this module's two status tables;
// check_board_status swaps an answer in place, so calling it twice would undo the conversion.
ZERR status_xlate(DWORD status, DWORD specific) {
  return zrq::translate_status({kGeneralTable, kSpecificTable}, status, specific);
}

ZERR log_message(LPCSTR text) { return zrq::log_line(text); }

ZERR log_status(LPCSTR text, DWORD value) { return zrq::log_value(text, value); }

ZERR check_board_status(BYTE* answer, LPCSTR format) {
  return status_xlate(zrq::acb::AcbDynSwap(answer, format), 0);
}

}  // namespace trn
