// The custom command's hexadecimal codec.

#include "settings/hex_codec.h"

#include <cstring>

#include "zcl/units.h"

namespace {

constexpr ZERR kNullPointer = -32502;
constexpr ZERR kBufferSize = -32504;
constexpr char kDigits[] = "0123456789ABCDEF";

}  // namespace

namespace zscan {

ZERR BytesToHexText(const BYTE* bytes, DWORD count, char* text, DWORD capacity) {
  if (bytes == nullptr || text == nullptr) return kNullPointer;
  // The 64-bit product keeps a huge count from wrapping: 0x80000000 bytes would need just 1
  // character in 32-bit arithmetic. Three bytes need 7.
  if (capacity < 2ull * count + 1) return kBufferSize;  // two digits a byte and the NUL
  for (DWORD i = 0; i < count; ++i) {
    // High digit first, so 0x3F becomes "3F".
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 0xF];
  }
  text[2 * count] = '\0';
  return 0;
}

ZERR HexTextToBytes(const char* text, BYTE* bytes, DWORD capacity) {
  if (text == nullptr || bytes == nullptr) return kNullPointer;
  // Clears everything first, so bytes past the end of the text are already 0.
  std::memset(bytes, 0, capacity);
  const size_t length = std::strlen(text);
  DWORD n = 0;
  for (size_t at = 0; at < length && n < capacity; at += 2, ++n) {
    // "A1B" gives the pairs "A1" and "B", so two bytes are written.
    const char pair[3] = {text[at], at + 1 < length ? text[at + 1] : '\0', '\0'};
    bytes[n] = static_cast<BYTE>(ZCLHexAsciiToInt(pair));
  }
  return 0;
}

}  // namespace zscan
