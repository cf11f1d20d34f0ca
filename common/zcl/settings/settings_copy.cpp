// The typed copy that every settings read and write ends in.

#include <bit>
#include <cstring>

#include "settings/settings_access.h"

static_assert(std::endian::native == std::endian::little,
              "numbers are copied as little-endian byte strings");

namespace zcl::settings {

ZERR copy_integer(DWORD type, void* dst, DWORD dstSize, const void* src, DWORD srcSize) {
  auto* to = static_cast<BYTE*>(dst);
  const auto* from = static_cast<const BYTE*>(src);
  if (srcSize > dstSize) {
    // The dropped high bytes may only be a run of 0x00 then a run of 0xFF,
    // which keeps both small positive and small negative numbers.
    DWORD i = dstSize;
    while (i < srcSize && from[i] == 0x00) ++i;
    while (i < srcSize && from[i] == 0xFF) ++i;
    if (i != srcSize) return ZERR_PARAM_SIZE;
    std::memmove(to, from, dstSize);
    return ZERR_OK;
  }
  BYTE fill = 0;
  if (traits(type).isSigned && srcSize > 0 && srcSize < dstSize && (from[srcSize - 1] & 0x80)) {
    fill = 0xFF;
  }
  std::memmove(to, from, srcSize);
  std::memset(to + srcSize, fill, dstSize - srcSize);
  return ZERR_OK;
}

namespace {

ZERR copy_string(char* dst, DWORD dstSize, const char* src, DWORD srcSize) {
  // An element without a terminator counts as a string of its full width.
  size_t length = strnlen(src, srcSize);
  if (length + 1 > dstSize) {
    std::memmove(dst, src, dstSize - 1);
    dst[dstSize - 1] = '\0';
    return ZERR_BUFFER_SMALL;
  }
  std::memmove(dst, src, length);
  dst[length] = '\0';
  return ZERR_OK;
}

ZERR copy_binary(BYTE* dst, DWORD dstSize, const BYTE* src, DWORD srcSize) {
  DWORD n = srcSize < dstSize ? srcSize : dstSize;
  std::memmove(dst, src, n);
  std::memset(dst + n, 0, dstSize - n);
  return dstSize < srcSize ? ZERR_BUFFER_SMALL : ZERR_OK;
}

}  // namespace
}  // namespace zcl::settings

using namespace zcl::settings;

ZERR WINAPI ZCLSETCopy(DWORD dstType, DWORD dstSize, DWORD dstIndex, void* dst, DWORD srcType,
                       DWORD srcSize, DWORD srcIndex, const void* src) {
  if (dstType != srcType || dstType == 0) return ZERR_BAD_VALUE;
  if (dstSize == 0) return ZERR_PARAM_SIZE;
  if (dst == nullptr || src == nullptr) return ZERR_NULL;
  if (!valid_type(dstType)) return kBadType;
  BYTE* to = static_cast<BYTE*>(dst) + size_t{dstSize} * dstIndex;
  const BYTE* from = static_cast<const BYTE*>(src) + size_t{srcSize} * srcIndex;
  switch (dstType) {
    case ZCLSET_STRING:
      return copy_string(reinterpret_cast<char*>(to), dstSize, reinterpret_cast<const char*>(from),
                         srcSize);
    case ZCLSET_BINARY:
      return copy_binary(to, dstSize, from, srcSize);
    default:
      return copy_integer(dstType, to, dstSize, from, srcSize);
  }
}
