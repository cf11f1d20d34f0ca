#pragma once
// Digit helpers shared by the common library's number parsers and formatters.
// Plain character tests: the C library's are locale-bound and undefined for
// negative chars.

#include <cstdint>

namespace zcl {

inline bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

inline bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The value of a hexadecimal digit of either case, or -1.
inline int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes the digits of value in radix (2 to 16, upper-case letters) backwards
// so that they end just before `end`; returns where they start. 32 bytes
// before `end` always suffice.
inline char* format_unsigned(uint32_t value, uint32_t radix, char* end) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char* p = end;
  do {
    *--p = kDigits[value % radix];
    value /= radix;
  } while (value != 0);
  return p;
}

// The magnitude of a signed 32-bit value, -2^31 included.
inline uint32_t magnitude(int32_t value) {
  return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

}  // namespace zcl
