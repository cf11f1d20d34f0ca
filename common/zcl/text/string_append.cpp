// Appending to a bounded text buffer.
#include <cstring>

#include "zcl/bits.h"

ZERR ZCLStrAppend(LPSTR buffer, DWORD* position, DWORD size, LPCSTR text) {
  if (buffer == nullptr || position == nullptr || text == nullptr) return ZERR_NULL;
  const size_t length = std::strlen(text);
  // 64-bit sum: a position near the top of the range must not wrap into a fit.
  if (uint64_t{*position} + length >= size) return ZERR_BUFFER_SMALL;
  // memmove: the text may itself lie inside the buffer.
  std::memmove(buffer + *position, text, length + 1);
  *position += static_cast<DWORD>(length);
  return ZERR_OK;
}
