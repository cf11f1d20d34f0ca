// Numbers of the session in their own width.

#include "session/session_reads.h"

#include "zrq310.h"

namespace zvdlg {

// Reads and writes session numbers by trying 32 bits first and repeating with 16 only when the
// answer is ZERR_PARAM_SIZE; any other status, good or bad, is final. The plain and capability
// reads differ only in the selector they pass on, 0 or -1.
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

ZERR write_number(HANDLE handle, DWORD id, DWORD value) {
  ZERR status = ZRQ_Set(handle, id, 0, sizeof(DWORD), value);
  if (status != ZERR_PARAM_SIZE) return status;
  // Only the low 16 bits fit the narrow setting, so 0x10005 is written as 5.
  return ZRQ_Set(handle, id, 0, sizeof(WORD), value & 0xFFFFu);
}

ZERR read_text(HANDLE handle, DWORD id, LPSTR buffer, DWORD size) {
  if (buffer == nullptr || size == 0) return ZERR_BAD_POINTER;
  buffer[0] = '\0';
  const ZERR status = ZRQ_Get(handle, id, 0, size, buffer);
  // The last byte is forced to zero because a cut text may arrive without its terminator.
  buffer[size - 1] = '\0';
  return status == ZERR_BUFFER_SMALL ? ZERR_OK : status;
}

}  // namespace zvdlg
