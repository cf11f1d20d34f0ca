// Numbers of the session in their own width.

#include "session_reads.h"

#include "zrq310.h"

namespace zvdlg {

// Reads a number as 32 bits and, only on ZERR_PARAM_SIZE, again as a 16-bit word that is widened;
// the value is zeroed first, and the two short forms fix the selector at 0 or -1.
ZERR read_selector(HANDLE handle, DWORD id, LONG selector, DWORD* value) {
  *value = 0;
  ZERR status = ZRQ_Get(handle, id, selector, sizeof *value, value);
  if (status != ZERR_PARAM_SIZE) return status;
  WORD word = 0;
  status = ZRQ_Get(handle, id, selector, sizeof word, &word);
  *value = word;
  return status;
}

ZERR read_number(HANDLE handle, DWORD id, DWORD* value) { return read_selector(handle, id, 0, value); }

ZERR read_capability(HANDLE handle, DWORD id, DWORD* value) { return read_selector(handle, id, -1, value); }

}  // namespace zvdlg
