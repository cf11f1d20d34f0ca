#pragma once
// Board statuses into ZERR codes with the module's own tables, and the error
// log the untranslatable ones go to.

#include "win/types.h"
#include "zerr.h"

namespace trn {

// TrnStatusXlate: 0 for 0; the low word of a binding status (high word
// 0xBABA); for the scanner and printer statuses with a reason, the reason's
// code (a miss is logged and the status goes on); the general table's code;
// else the status itself, logged.
ZERR status_xlate(DWORD status, DWORD specific);

// TrnLogMsg: one line in the error log (0 when no log file is named).
ZERR log_message(LPCSTR text);
// TrnLogStatus: the text, " 0x" and the value's eight hexadecimal digits.
ZERR log_status(LPCSTR text, DWORD value);

// TrnCheckBoardStatus: converts a board answer to host order with the swap
// format; a failure of the conversion, translated.
ZERR check_board_status(BYTE* answer, LPCSTR format);

}  // namespace trn
