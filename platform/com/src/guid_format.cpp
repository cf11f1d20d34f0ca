// GUIDs as braced text, in a file of their own: readers built apart from
// the platform (the form text's fuzzer) take class ids with them.

#include <cstdio>
#include <cstring>

#include "win/com/activation.h"

namespace zwin::com {

std::string guid_text(REFGUID g) {
  // The text is 38 characters: 32 digits, 4 hyphens and 2 braces. With its NUL it takes 39.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return buffer;
}

// Accepts just the braced form, with digits in either case. The output is written only after the
// whole text has passed, so a failure leaves it untouched.
bool guid_from_text(const std::string& text, GUID& guid) {
  static constexpr const char* kShape = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  if (text.size() != std::strlen(kShape)) return false;
  unsigned char bytes[16];
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (kShape[i] != 'X') {
      if (text[i] != kShape[i]) return false;
      continue;
    }
    const char c = text[i];
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (v < 0) return false;
    // Two digits make a byte, the high half first: "1A" stores 0x10, then adds 0x0A. The first
    // digit assigns, so the array needs no clearing.
    if (n % 2 == 0) bytes[n / 2] = static_cast<unsigned char>(v << 4);
    else bytes[n / 2] |= static_cast<unsigned char>(v);
    ++n;
  }
  // The text writes the first three fields with their highest byte first, so they are put together
  // by shifts and come out right on a machine of any byte order. The last eight bytes are copied
  // as they stand.
  guid.Data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  guid.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  guid.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  std::memcpy(guid.Data4, bytes + 8, 8);
  return true;
}

}  // namespace zwin::com
